#include "TestFiles.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A settings file as the ticket machine leaves it: a comment, odd spacing and case,
// a blank line between sections, Japanese values.
QByteArray machineFile()
{
    return "; written by the ticket machine\r\n"
           "[USER INFOMATION]\r\n"
           "Today = 261212 \r\n"
           "MLOCK=0\r\n"
           "\r\n"
           "[rudodo1 infomation]\r\n"
           "USER NAME=" +
           Sjis("○○○○○○店") +
           "\r\n"
           "UNKNOWN KEY=keep me\r\n"
           "\r\n"
           "[USER INFOMATION]\r\n"
           "TODAY=999999\r\n";
}

// The pauses the settings functions made, in milliseconds, while a test counts them; and
// what happens meanwhile (another party at work).
QList<int> pauses;
std::function<void()> duringPause;

class SettingsFileTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetSettingsPause(nullptr);
        duringPause = {};
    }
    static void countPauses()
    {
        pauses.clear();
        SetSettingsPause([](int milliseconds) {
            pauses << milliseconds;
            if (duringPause)
                duringPause();
        });
    }

    QTemporaryDir folder;
    QString path = folder.filePath("rudodo.ini");
};

struct ReadCase
{
    const char *section;
    const char *key;
    const char *expected;
};

TEST_F(SettingsFileTest, ReadsLikeTheWindowsProfileFunctions)
{
    WriteBytes(path, machineFile());
    const ReadCase cases[] = {
        {"USER INFOMATION", "TODAY", "261212"},          // blanks around the value dropped
        {"user infomation", "today", "261212"},          // case of names ignored, first section wins
        {" USER INFOMATION ", " Today ", "261212"},      // blanks around the asked names too
        {"RUDODO1 INFOMATION", "USER NAME", "○○○○○○店"}, // Shift_JIS value
        {"USER INFOMATION", "SLOCK", ""},                // missing key
        {"NO SECTION", "TODAY", ""},                     // missing section
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(ReadSetting(c.section, c.key, path), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST_F(SettingsFileTest, ReadsFilesWithLfOnlyLines)
{
    WriteBytes(path, "[USER INFOMATION]\nTODAY=261212\nMLOCK=1\n");
    EXPECT_EQ(ReadSetting("USER INFOMATION", "MLOCK", path), "1");
}

struct WriteCase
{
    const char *name;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

TEST_F(SettingsFileTest, WritesChangeOnlyTheirOwnLine)
{
    const WriteCase cases[] = {
        {"existing key keeps its written name and every other byte", machineFile(), "user infomation",
         "today", "261213", QByteArray(machineFile()).replace("Today = 261212 ", "Today=261213")},
        {"new key goes after the last line of its section, before the blank line", machineFile(),
         "RUDODO1 INFOMATION", "SHOP COLOR", "3",
         QByteArray(machineFile()).replace("keep me\r\n", "keep me\r\nSHOP COLOR=3\r\n")},
        {"missing section is appended at the end", machineFile(), "FTP INFOMATION", "FTP BACK", "",
         machineFile() + "[FTP INFOMATION]\r\nFTP BACK=\r\n"},
        {"missing file is created", QByteArray(), "USER INFOMATION", "S_EXIT", "0",
         "[USER INFOMATION]\r\nS_EXIT=0\r\n"},
        {"last line without line end", "[A]\r\nX=1", "A", "Y", "2", "[A]\r\nX=1\r\nY=2\r\n"},
        {"LF-only file keeps its lines", "[A]\nX=1\n[B]\n", "A", "X", "5", "[A]\nX=5\n[B]\n"},
        {"Windows extension characters", QByteArray(), "DISPLAY INFOMATION", "MSSG 1", "～①￢髙",
         "[DISPLAY INFOMATION]\r\nMSSG 1=" + Sjis("～①￢髙") + "\r\n"},
    };
    for (const WriteCase &c : cases) {
        QFile::remove(path);
        if (!c.before.isNull())
            WriteBytes(path, c.before);
        EXPECT_TRUE(WriteSetting(c.section, c.key, QString::fromUtf8(c.value), path)) << c.name;
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
        EXPECT_EQ(ReadSetting(c.section, c.key, path), QString::fromUtf8(c.value)) << c.name;
    }
}

TEST_F(SettingsFileTest, OneEnclosingPairOfQuotesIsDropped)
{
    WriteBytes(path, "[A]\r\n"
                     "DOUBLE=\"abc\"\r\n"
                     "SINGLE=' x '\r\n"
                     "NESTED=\"'a'\"\r\n"
                     "TWICE=\"\"a\"\"\r\n"
                     "MIXED=\"a'\r\n"
                     "LONE=\"\r\n"
                     "INSIDE=a\"b\"\r\n"
                     "EMPTY=\"\"\r\n");
    const ReadCase cases[] = {
        {"A", "DOUBLE", "abc"}, {"A", "SINGLE", " x "}, {"A", "NESTED", "'a'"},    {"A", "TWICE", "\"a\""},
        {"A", "MIXED", "\"a'"}, {"A", "LONE", "\""},    {"A", "INSIDE", "a\"b\""}, {"A", "EMPTY", ""},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(ReadSetting(c.section, c.key, path), QString::fromUtf8(c.expected)) << c.key;
}

TEST_F(SettingsFileTest, WriteWaitsOutAFileRewrittenInPlace)
{
    // The ticket machine rewrites the file in place, without our lock: for a moment it
    // is empty. A write at that moment must not turn it into a file of one key.
    const QByteArray whole = machineFile();
    WriteBytes(path, whole);
    QFile machine(path);
    ASSERT_TRUE(machine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    countPauses();
    int pausesUntilWritten = 4; // the machine ends its write while we wait a few times
    duringPause = [&] {
        if (--pausesUntilWritten == 0) {
            machine.write(whole);
            machine.close();
        }
    };
    EXPECT_TRUE(WriteSetting("USER INFOMATION", "MLOCK", "1", path));
    EXPECT_EQ(pausesUntilWritten, 0);
    QByteArray expected = whole;
    expected.replace("MLOCK=0", "MLOCK=1");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(SettingsFileTest, ALockLessInPlaceWriterLosesNoKey)
{
    // The ticket machine rewrites its profile in place every few milliseconds, without our
    // lock: it reads the file, empties it and writes it back through one open file. Our
    // writes meanwhile must neither take an empty or half file as their base nor be lost.
    WriteBytes(path, machineFile());
    std::atomic<bool> stop = false;
    std::thread machine([&] {
        const QByteArray name = QFile::encodeName(path);
        QByteArray bytes(1 << 24, '\0'); // far more than a minute of our writes
        while (!stop) {
            const int fd = ::open(name.constData(), O_RDWR);
            if (fd >= 0) {
                const ssize_t size = ::read(fd, bytes.data(), bytes.size());
                if (size > 0 && ::ftruncate(fd, 0) == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    [[maybe_unused]] const ssize_t written = ::pwrite(fd, bytes.constData(), size, 0);
                }
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int written = 0;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 60'000) {
        ASSERT_TRUE(
            WriteSetting("OURS", QStringLiteral("KEY %1").arg(written), QString::number(written), path));
        ++written;
    }
    stop = true;
    machine.join();
    for (int index = 0; index < written; ++index)
        ASSERT_EQ(ReadSetting("OURS", QStringLiteral("KEY %1").arg(index), path), QString::number(index));
    EXPECT_EQ(ReadSetting("RUDODO1 INFOMATION", "UNKNOWN KEY", path), "keep me");
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", path), "261212");
}

TEST_F(SettingsFileTest, AFileThatStaysEmptyIsNotWritten)
{
    // An empty settings file is a rewrite caught in the middle, never the base of a write.
    WriteBytes(path, "");
    EXPECT_FALSE(WriteSetting("A", "X", "1", path));
    EXPECT_EQ(ReadBytes(path), "");
    // A missing one is a new file.
    QFile::remove(path);
    EXPECT_TRUE(WriteSetting("A", "X", "1", path));
    EXPECT_EQ(ReadBytes(path), "[A]\r\nX=1\r\n");
}

TEST_F(SettingsFileTest, LinkedFileStaysALink)
{
    // A shop may link the settings file to the ticket machine's share.
    QDir(folder.path()).mkdir("share");
    const QString target = folder.filePath("share/rudodo.ini");
    WriteBytes(target, "[A]\r\nX=1\r\n");
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_TRUE(WriteSetting("A", "X", "2", path));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadBytes(target), "[A]\r\nX=2\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);            // the link alone
    EXPECT_EQ(QDir(folder.filePath("share")).entryList(QDir::Files).size(), 2); // the file and its lock
    // A link that points nowhere is not replaced by a file.
    QFile::remove(target);
    EXPECT_FALSE(WriteSetting("A", "X", "3", path));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(SettingsFileTest, LongValuesAreCutAt255BytesAndNulsRemoved)
{
    WriteBytes(path, "[A]\r\nLONG=" + QByteArray(300, 'x') + "\r\nNUL=a" + QByteArray(1, '\0') + "b\r\n");
    EXPECT_EQ(ReadSetting("A", "LONG", path), QString(255, u'x'));
    EXPECT_EQ(ReadSetting("A", "NUL", path), "ab");
    // A cut through a double-byte character drops the half character.
    WriteBytes(path, "[A]\r\nKANA=x" + Sjis("あ").repeated(150) + "\r\n");
    EXPECT_EQ(ReadSetting("A", "KANA", path), "x" + QStringLiteral("あ").repeated(127));
}

TEST_F(SettingsFileTest, ReadOnlyFileIsMadeWritableAndWritten)
{
    WriteBytes(path, "[A]\r\nX=1\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_TRUE(WriteSetting("A", "X", "2", path));
    EXPECT_EQ(ReadBytes(path), "[A]\r\nX=2\r\n");
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner);
}

TEST_F(SettingsFileTest, OnlyAMissingOrEmptyFileIsReadTwice)
{
    countPauses();
    EXPECT_EQ(ReadSetting("A", "X", path), ""); // missing file: second attempt after 100 ms
    EXPECT_EQ(pauses, QList<int>{100});

    WriteBytes(path, "");
    EXPECT_EQ(ReadSetting("A", "X", path), "");
    EXPECT_EQ(pauses, (QList<int>{100, 100}));

    // The file comes while the read waits: the second attempt finds it.
    QFile::remove(path);
    duringPause = [this] { WriteBytes(path, "[A]\r\nX=late\r\n"); };
    EXPECT_EQ(ReadSetting("A", "X", path), "late");
    duringPause = {};

    pauses.clear();
    WriteBytes(path, "[A]\r\nEMPTY=\r\n");
    for (int read = 0; read < 10; ++read) {
        EXPECT_EQ(ReadSetting("A", "EMPTY", path), "");
        EXPECT_EQ(ReadSetting("A", "ABSENT", path), "");
    }
    EXPECT_EQ(pauses, QList<int>{}); // twenty reads of a whole file never wait

    QFile::remove(path);
    EXPECT_EQ(ReadSettingOnce("A", "X", path), "");
    EXPECT_EQ(pauses, QList<int>{});
}

TEST_F(SettingsFileTest, BadFilesNeitherCrashNorLoseBytes)
{
    // Invalid Shift_JIS, a line without "=", a line of 1 MB, NUL bytes.
    const QByteArray bad = "\x82\xff\xfe junk\r\n[A]\r\nno equals sign\r\nX=\xff"
                           "A\r\nHALF=\x82\r\n" +
                           QByteArray(1 << 20, 'y') + "\r\n" + QByteArray(3, '\0') + "\r\nY=2\r\n";
    WriteBytes(path, bad);
    EXPECT_EQ(ReadSetting("A", "Y", path), "2");
    EXPECT_EQ(ReadSetting("A", "X", path), QString(QChar(0xFFFD)) + u'A'); // not a Shift_JIS byte
    EXPECT_EQ(ReadSetting("A", "HALF", path), "");                         // half a character
    EXPECT_TRUE(WriteSetting("A", "Z", "3", path));
    EXPECT_EQ(ReadBytes(path), bad + "Z=3\r\n");
    // A line end in a value cannot start a line of its own.
    EXPECT_TRUE(WriteSetting("A", "TWO LINES", "a\r\n[B]\nX=1", path));
    EXPECT_EQ(ReadSetting("A", "TWO LINES", path), "a  [B] X=1");
    EXPECT_EQ(ReadSetting("B", "X", path), "");
    // A character that Shift_JIS lacks is stored as one question mark.
    EXPECT_TRUE(WriteSetting("A", "EMOJI", "a😀b", path));
    EXPECT_EQ(ReadSetting("A", "EMOJI", path), "a?b");

    // A folder where the file should be: reads answer "", writes report failure.
    const QString folderPath = folder.filePath("folder.ini");
    QDir().mkdir(folderPath);
    EXPECT_EQ(ReadSetting("A", "X", folderPath), "");
    EXPECT_FALSE(WriteSetting("A", "X", "1", folderPath));
}

TEST_F(SettingsFileTest, HandlesA50MegabyteFile)
{
    QByteArray big = "[A]\r\nX=1\r\n";
    const QByteArray line = "FILLER=" + QByteArray(90, 'f') + "\r\n";
    while (big.size() < 50 * 1024 * 1024)
        big += line;
    WriteBytes(path, big);
    EXPECT_EQ(ReadSetting("A", "X", path), "1");
    EXPECT_TRUE(WriteSetting("A", "X", "2", path));
    EXPECT_EQ(ReadBytes(path).size(), big.size());
}

TEST_F(SettingsFileTest, TwoProgramsWritingAtOnceLoseNoWrite)
{
    WriteBytes(path, "[USER INFOMATION]\r\nTODAY=261212\r\n");
    constexpr int kWrites = 150;
    QProcess first, second;
    first.start(SETTINGS_WRITER, {path, "FIRST", QString::number(kWrites)});
    second.start(SETTINGS_WRITER, {path, "SECOND", QString::number(kWrites)});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    for (const char *prefix : {"FIRST", "SECOND"}) {
        for (int index = 0; index < kWrites; ++index) {
            const QString key = QStringLiteral("%1 %2").arg(prefix).arg(index);
            ASSERT_EQ(ReadSetting("USER INFOMATION", key, path), QString::number(index)) << key.toStdString();
        }
    }
    EXPECT_EQ(ReadSetting("USER INFOMATION", "TODAY", path), "261212");
}

TEST_F(SettingsFileTest, BitsOfOneKeyChangedAtOnceAreAllKept)
{
    // Two writers (the station and the keypad) flip their own bit of one key many times,
    // each ending with its bit set: neither may undo the other's last change.
    WriteBytes(path, "[USER INFOMATION]\r\nFORM=0\r\n");
    const auto flip = [this](long long bit) {
        for (int round = 0; round < 60; ++round) {
            const bool set = round % 2 == 1; // the last round sets it
            UpdateSetting(
                "USER INFOMATION", "FORM",
                [bit, set](const QString &current) {
                    const long long form = NumericValue(current);
                    return QString::number(set ? (form | bit) : (form & ~bit));
                },
                path);
        }
    };
    std::thread station(flip, 4);
    std::thread keypad(flip, 2);
    station.join();
    keypad.join();
    EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", path), "6");
}

struct NumberCase
{
    const char *text;
    long long plain;
    long long withSign;
    double decimal;
};

TEST(NumericValueTest, LeadingDigitsAfterBlanks)
{
    const NumberCase cases[] = {
        {"", 0, 0, 0},     {"abc", 0, 0, 0},       {" 6", 6, 6, 6},
        {"0", 0, 0, 0},    {"180", 180, 180, 180}, {"12ab", 12, 12, 12},
        {"-3", 0, -3, -3}, {"2.5", 2, 2, 2.5},     {" -1.25x", 0, -1, -1.25},
        {"\t7", 7, 7, 7},  {"９", 0, 0, 0},
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(NumericValue(c.text), c.plain) << c.text;
        EXPECT_EQ(SignedNumericValue(c.text), c.withSign) << c.text;
        EXPECT_NEAR(DecimalNumericValue(c.text), c.decimal, std::abs(c.decimal) * 1e-9 + 1e-9) << c.text;
    }
    EXPECT_GT(NumericValue("99999999999999999999999"), 1000000000000LL); // saturates, no overflow
}

} // namespace
