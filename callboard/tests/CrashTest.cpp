#include "StationSetup.h"
#include "TestFiles.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "exchange/HandOverFile.h"
#include "files/AtomicFile.h"
#include "settings/IniDocument.h"
#include "settings/IniRedWrt.h"

#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Where a worker may be stopped on purpose, besides the random moments of the kills.
const char *const kSteps[] = {"replace-temporary-open", "replace-before-rename", "batch-noted",
                              "batch-stored", "batch-taken-removed"};

void killNow(QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(5000);
}

// The station and a second settings writer are killed at random moments, hundreds of
// times, while codes keep coming. Afterwards both files parse whole, every code is in
// the list exactly once, and the next start leaves no temporary file behind.
TEST(CrashTest, KilledAtRandomMomentsNothingIsTornOrAppliedTwice)
{
    QTemporaryDir folder;
    const QString settings = SettingsPathOf(folder.path());
    WriteBytes(settings,
               "[USER INFOMATION]\r\nTODAY=261212\r\nMLOCK=0\r\n[DISPLAY INFOMATION]\r\nTALK SELECT=0\r\n");
    WriteBytes(folder.filePath("temp/261212.tmp"), "001\t09:00:00\t\t\t\t\t\t\t\t\t\r\n");

    QRandomGenerator random(20261212);
    constexpr int kKills = 300;
    int nextNumber = 100; // "+" codes of 100 to 699 each add one record
    int writerRound = 0;
    QProcess writer;
    for (int kill = 0; kill < kKills; ++kill) {
        for (int code = 0; code < 2; ++code) {
            const QString number = QString::number(nextNumber++);
            ASSERT_TRUE(AppendOperationCode(folder.path(), "A0" + number + "+00000B"));
        }
        if (writer.state() == QProcess::NotRunning)
            writer.start(SETTINGS_WRITER, {settings, "W" + QString::number(writerRound++), "1000"});

        QProcess station;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (kill % 3 == 0)
            environment.insert("RUDODO_FAULT_POINT", kSteps[random.bounded(int(std::size(kSteps)))]);
        station.setProcessEnvironment(environment);
        station.start(STATION_WORKER, {folder.path()});
        ASSERT_TRUE(station.waitForStarted());
        QThread::msleep(random.bounded(1, 25));
        killNow(station);
        if (random.bounded(4) == 0)
            killNow(writer);
    }
    killNow(writer);

    // The next start: leftovers of cut writes go, the waiting codes are applied.
    RemoveInterruptedWrites(folder.path(), QDateTime::currentDateTime().addSecs(120));
    QProcess station;
    station.start(STATION_WORKER, {folder.path()});
    for (int wait = 0; wait < 500 && HandOverPending(folder.path()); ++wait)
        QThread::msleep(10);
    killNow(station);
    RemoveInterruptedWrites(folder.path(), QDateTime::currentDateTime().addSecs(120));
    EXPECT_FALSE(HandOverPending(folder.path()));

    const QByteArray list = ReadBytes(folder.filePath("temp/261212.tmp"));
    ASSERT_TRUE(list.endsWith("\r\n"));
    QMap<QString, int> recordsOf;
    QList<QByteArray> lines = list.split('\n');
    lines.removeLast(); // after the last line end
    for (const QByteArray &line : lines) {
        ASSERT_TRUE(line.endsWith('\r'));
        const auto added = ListRecord::fromLine(line.chopped(1));
        ASSERT_TRUE(added) << line.toStdString();
        ++recordsOf[added->trimmed(ListRecord::Number)];
    }
    EXPECT_EQ(recordsOf.size(), nextNumber - 100 + 1);
    for (auto it = recordsOf.cbegin(); it != recordsOf.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "ticket " << it.key().toStdString();

    const IniDocument written(ReadBytes(settings));
    EXPECT_EQ(written.value("USER INFOMATION", "TODAY"), QByteArray("261212"));
    EXPECT_EQ(written.value("DISPLAY INFOMATION", "TALK SELECT"), QByteArray("0"));
    // Every key of the killed writers that made it into the file holds its own value.
    int writerKeys = 0;
    for (const QByteArray &line : ReadBytes(settings).split('\n')) {
        if (!line.startsWith('W'))
            continue;
        const QList<QByteArray> nameAndValue = line.trimmed().split('=');
        ASSERT_EQ(nameAndValue.size(), 2) << line.toStdString();
        EXPECT_EQ(nameAndValue[0].split(' ').value(1), nameAndValue[1]) << line.toStdString();
        ++writerKeys;
    }
    EXPECT_GT(writerKeys, 0);

    QStringList temporaries;
    for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (IsReplacementTemporary(QFileInfo(path).fileName()))
            temporaries << path;
    }
    EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(' ').toStdString();
}

} // namespace
