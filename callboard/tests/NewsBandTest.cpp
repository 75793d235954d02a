#include "NewsBand.h"
#include "TestFiles.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void setWritten(const QString &path, const QDateTime &when)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

class NewsBandTest : public testing::Test
{
protected:
    void SetUp() override { WriteSetting("DISPLAY INFOMATION", "MSSG 1", " W ", settings); }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QString news = folder.filePath("news.sjis");
    QDate today = QDate::currentDate();
};

TEST_F(NewsBandTest, TopicsOfTodayWhenNewsIsOn)
{
    WriteSetting("DISPLAY INFOMATION", "NEWS", "1", settings);
    NewsBand band(folder.path());
    EXPECT_FALSE(band.newsTick(today, "W")); // no news yet: the band keeps its message

    WriteBytes(news, Sjis("A\r\n B \r\n"));
    const auto caption = band.newsTick(today, "W");
    ASSERT_TRUE(caption);
    EXPECT_EQ(*caption, "W　　　　◆◆トピックス 　◆A　　◆B　　");
    EXPECT_FALSE(band.newsTick(today, *caption)); // the same issue: no rebuild, no restart

    // A new issue within the same second is a new issue.
    WriteBytes(news, Sjis("C\r\n\r\n"));
    EXPECT_EQ(band.newsTick(today, *caption), "W　　　　◆◆トピックス 　◆C　　◆　　");

    // News of yesterday is never shown.
    WriteBytes(news, Sjis("old\r\n"));
    setWritten(news, QDateTime(today.addDays(-1), QTime(23, 0)));
    EXPECT_FALSE(band.newsTick(today, "shown"));

    // A file that cannot be read leaves the band as it is and is read again later.
    QFile::remove(news);
    QDir(folder.path()).mkdir("news.sjis");
    EXPECT_FALSE(band.newsTick(today, "shown"));
}

TEST_F(NewsBandTest, AHugeNewsFileGivesABandOfBoundedLength)
{
    // 2 MB of topics from the web host: only whole topics, and a caption whose picture a
    // large screen can hold.
    WriteSetting("DISPLAY INFOMATION", "NEWS", "1", settings);
    QByteArray huge;
    for (int topic = 0; huge.size() < 2'000'000; ++topic)
        huge += Sjis("トピック") + QByteArray::number(topic).rightJustified(5, '0') + "\r\n";
    WriteBytes(news, huge);
    NewsBand band(folder.path());
    const auto caption = band.newsTick(today, "W");
    ASSERT_TRUE(caption);
    EXPECT_LE(caption->size(), 800);
    EXPECT_TRUE(caption->startsWith("W　　　　◆◆トピックス 　◆トピック00000　　◆トピック00001　　"));
    EXPECT_TRUE(caption->endsWith("　　")); // the last topic is whole
}

TEST_F(NewsBandTest, MessageComesBackWhenNewsIsOff)
{
    WriteSetting("DISPLAY INFOMATION", "NEWS", "0", settings);
    WriteBytes(news, Sjis("A\r\n"));
    NewsBand band(folder.path());
    EXPECT_EQ(band.newsTick(today, "W　　　　◆◆トピックス 　◆A　　"), "W");
    EXPECT_FALSE(band.newsTick(today, "W"));
}

TEST_F(NewsBandTest, OldDayListsAndLogsAreDeletedAtStart)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto make = [&](const QString &name, int daysAgo) {
        WriteBytes(folder.filePath(name), "x");
        setWritten(folder.filePath(name), now.addDays(-daysAgo));
    };
    make("temp/old.tmp", 220);
    make("temp/recent.tmp", 3);
    make("temp/half.tmp", 181);
    make("temp/keep.txt", 400);
    for (int days : {10, 8, 7, 1})
        make(QStringLiteral("log/%1.log").arg(days), days);
    // An old read-only file outside, reached through a link in temp, is neither made
    // writable nor deleted.
    QTemporaryDir outside;
    const QString foreign = outside.filePath("foreign.tmp");
    WriteBytes(foreign, "x");
    setWritten(foreign, now.addDays(-300));
    QFile::setPermissions(foreign, QFile::ReadOwner);
    ASSERT_TRUE(QFile::link(foreign, folder.filePath("temp/link.tmp")));
    CleanOldFiles(folder.path(), today);
    EXPECT_EQ(QDir(folder.filePath("temp")).entryList(QDir::Files, QDir::Name),
              (QStringList{"keep.txt", "link.tmp", "recent.tmp"}));
    EXPECT_EQ(QFile::permissions(foreign) & QFile::WriteOwner, QFile::Permissions{});
    EXPECT_EQ(QDir(folder.filePath("log")).entryList(QDir::Files, QDir::Name),
              (QStringList{"1.log", "7.log"}));

    // One day list alone, however old: nothing is deleted, not even old logs.
    QTemporaryDir other;
    WriteBytes(other.filePath("temp/only.tmp"), "x");
    setWritten(other.filePath("temp/only.tmp"), now.addDays(-400));
    for (int days : {30, 40}) {
        const QString log = other.filePath(QStringLiteral("log/%1.log").arg(days));
        WriteBytes(log, "x");
        setWritten(log, now.addDays(-days));
    }
    CleanOldFiles(other.path(), today);
    EXPECT_EQ(QDir(other.filePath("temp")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(other.filePath("log")).entryList(QDir::Files).size(), 2);
}

} // namespace
