// callboard as a program in a fresh installation folder.
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "exchange/HandOverFile.h"
#include "settings/IniRedWrt.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Every test begins in a freshly installed folder. first and second are the only processes
// TearDown ends, so a program started in any other QProcess must be waited for by its own test.
class StationProgramTest : public testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs. The installer's error text is
    // printed so the failing step shows.
    void SetUp() override { ASSERT_TRUE(folder.installed()) << folder.error().toStdString(); }
    // Runs before the fixture's members are destroyed, so the programs are ended while the folder
    // member still exists.
    void TearDown() override
    {
        // Both processes are handled whether or not the test started them.
        for (QProcess *process : {&first, &second}) {
            process->kill();
            // The 5 s bound keeps a process that will not die from hanging the whole run.
            process->waitForFinished(5000);
        }
    }
    // Starts the installed callboard with no arguments. An ASSERT inside a void helper returns
    // only from the helper, so the calling test carries on after a failed start.
    void start(QProcess &process)
    {
        process.setProcessEnvironment(ProgramEnvironment());
        process.start(folder.filePath("callboard"), {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    TestInstallationFolder folder;
    // Members are initialised in declaration order, so folder already exists when its path is
    // taken here.
    QString settings = SettingsPathOf(folder.path());
    // first is the station in every test; second is a second station copy or the keypad.
    QProcess first, second;
};

TEST_F(StationProgramTest, EmptyFolderGetsFoldersAndDefaults)
{
    start(first);
    // The defaults are written before the first-run message waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(settings).contains("HOST="); }, 10000));
    // The subfolders are checked only after the defaults appear, by which point start-up has made
    // them.
    for (const char *name : {"temp", "log", "pda", "pda/cab"})
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).isDir()) << name;
    // FIRST NO of 1 is the mark that the defaults were written; StationSetupTest shows that 0
    // counts as not set up.
    EXPECT_EQ(ReadSetting("RUDODO1 INFOMATION", "FIRST NO", settings), "1");
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "TOUCH IMAGE", settings), "3");
    // Still running means it stopped at the first-run message, not that it ended.
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StationProgramTest, AFolderWhereNothingCanBeMadeIsSaidAndNotTakenForASecondCopy)
{
    // The lock file cannot be made (here: a folder stands in its place, which stops root as
    // well as anybody): each program says why on stderr and ends with a failure status.
    for (const char *program : {"callboard", "callpad", "voicer", "notifier"}) {
        // For example, "voicer" gives ".voicer.lock" inside the installation folder.
        const QString lock = folder.filePath(QStringLiteral(".%1.lock").arg(program));
        ASSERT_TRUE(QDir().mkpath(lock));
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment());
        // Indexed in step with the program list. callboard takes no switch, so an empty entry
        // means starting with no arguments at all, not with one empty argument.
        const QString switches[] = {"", "-qx", "-zorv", "-JFTP"};
        // The position in the same list picks the switch: "notifier" is at 3 and gets "-JFTP".
        const qsizetype index = QStringList{"callboard", "callpad", "voicer", "notifier"}.indexOf(program);
        process.start(folder.filePath(program),
                      switches[index].isEmpty() ? QStringList() : QStringList{switches[index]});
        ASSERT_TRUE(process.waitForFinished(20000)) << program;
        EXPECT_EQ(process.exitCode(), 1) << program;
        EXPECT_TRUE(
            QString::fromUtf8(process.readAllStandardError()).contains("インストールフォルダに書き込めない"))
            << program;
        // Removing the blocking folder leaves the installation as it was before this program's
        // turn.
        QDir(lock).removeRecursively();
    }
}

TEST_F(StationProgramTest, AFullDiskIsSaidAtStartAndEndsWithAFailure)
{
    // Mounting a filesystem needs root, so other users skip rather than fail.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small disk of its own needs root to mount";
    QTemporaryDir disk;
    // Counts as success only for a normal exit with code 0 within 60 s. A crash or a non-zero
    // status is false.
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // A 160 MB tmpfs holds the installed programs with room to spare until filler takes the rest.
    if (!run("mount", {"-t", "tmpfs", "-o", "size=160m", "tmpfs", disk.path()}))
        GTEST_SKIP() << "this machine cannot mount a tmpfs";
    // Declared after disk, so it is destroyed first. The umount therefore runs on every exit path,
    // failed ASSERTs included, before the mount point is removed.
    const auto unmount = qScopeGuard([&] { run("umount", {disk.path()}); });
    QString error;
    ASSERT_TRUE(InstallProgramsInto(disk.path(), &error)) << error.toStdString();
    // Its result is ignored because cat ends with an error status once the disk is full.
    run("sh", {"-c", "cat /dev/zero > '" + disk.filePath("filler") + "'"}); // ends when the disk is full

    // A local QProcess, not one of the fixture's. The test waits for it to finish itself.
    QProcess station;
    station.setProcessEnvironment(ProgramEnvironment());
    station.start(disk.filePath("callboard"), {});
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitCode(), 1);
    const QString said = QString::fromUtf8(station.readAllStandardError());
    EXPECT_TRUE(said.contains("保存できないため起動できません")) << said.toStdString();
    // The system's own error text must be passed on along with the program's message.
    EXPECT_TRUE(said.contains("No space left on device")) << said.toStdString();
}

TEST_F(StationProgramTest, NewDayAndSecondStart)
{
    // TODAY=200101 is a past day, so start-up must replace it with today's date.
    WriteBytes(settings,
               "[USER INFOMATION]\r\nTODAY=200101\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n");
    WriteBytes(folder.filePath("012.talk"), "012\r\n"); // a leftover of the last run
    start(first);
    // yyMMdd form, matching how TODAY is stored; for example 2026-12-12 gives "261212".
    const QString today = QDate::currentDate().toString("yyMMdd");
    ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "TODAY", settings) == today; }, 10000));
    EXPECT_FALSE(QFile::exists(folder.filePath("012.talk")));
    // FORM reaching 4 marks the station as up and past its start-up writes.
    ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "4"; }, 10000));

    // A second copy ends at once and touches nothing, not even a new talk request. The
    // first one is held still meanwhile (it keeps its instance lock), so that any change
    // would be the second copy's.
    WriteBytes(folder.filePath("013.talk"), "013\r\n");
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);
    // Taken after SIGSTOP, so any later change can only come from the second copy.
    const QByteArray before = ReadBytes(settings);
    start(second);
    EXPECT_TRUE(second.waitForFinished(5000));
    // A second copy ends with status 0, unlike the failure status used when the lock cannot be
    // made.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(ReadBytes(settings), before);
    EXPECT_TRUE(QFile::exists(folder.filePath("013.talk")));
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    // After SIGCONT the stopped first copy must still be alive.
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StationProgramTest, HandheldCommandsAreAnsweredAndApplied)
{
    const QString today = QDate::currentDate().toString("yyMMdd");
    // TALK SELECT=0 keeps this station stand-alone; the test expects only the chime, not voicer.
    WriteBytes(settings, "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n"
                         "[DISPLAY INFOMATION]\r\nTALK SELECT=0\r\n");
    // Two tickets, 041 and 042, each holding only its number and time.
    WriteBytes(folder.filePath("temp/" + today + ".tmp"),
               "041\t09:30:15\t\t\t\t\t\t\t\t\t\r\n042\t09:31:00\t\t\t\t\t\t\t\t\t\r\n");
    // The chime is recognised by capture.wav appearing, so the sound output is sent to that file.
    first.setProcessEnvironment(ProgramEnvironment(folder.filePath("capture.wav")));
    first.start(folder.filePath("callboard"), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The request files need the pda folder, which the station makes at start-up.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(folder.filePath("pda")).isDir(); }, 10000));
    // Each answer takes the request's name in lower case with a new extension: .ack for tickets
    // found, .nak for 043, which is not on the list. An upper-case .SND is taken in too.
    WriteBytes(folder.filePath("pda/0102041093015ABCDS.SND"), "");
    WriteBytes(folder.filePath("pda/0102042093100abcdd.snd"), "");
    WriteBytes(folder.filePath("pda/0102043093100abcds.snd"), ""); // no such ticket
    ASSERT_TRUE(WaitUntil(
        [&] { return QDir(folder.filePath("pda")).entryList({"*.snd"}, QDir::Files).isEmpty(); }, 15000));
    // Sorted by name so the comparison does not depend on directory order.
    EXPECT_EQ(QDir(folder.filePath("pda")).entryList(QDir::Files, QDir::Name),
              (QStringList{"0102041093015abcds.ack", "0102042093100abcdd.ack", "0102043093100abcds.nak"}));
    const QByteArray list = ReadBytes(folder.filePath("temp/" + today + ".tmp"));
    EXPECT_TRUE(list.startsWith("041\t09:30:15\t")) << list.toStdString();
    // 041 is still first but now carries 2 and the 呼 mark; 042's record is gone after its command.
    EXPECT_TRUE(list.contains("\t2\t" + Sjis("呼") + "\t")) << list.toStdString();
    EXPECT_FALSE(list.contains("042\t"));
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(folder.filePath("capture.wav")); }, 5000)); // the chime
}

TEST_F(StationProgramTest, LinkedStationTakesInDoneTicketsAndAnnouncesThem)
{
    QTemporaryDir host;
    const QString today = QDate::currentDate().toString("yyMMdd");
    // The host's TODAY is today, so the linked station keeps today's list name.
    WriteBytes(SettingsPathOf(host.path()), "[USER INFOMATION]\r\nTODAY=" + today.toLatin1() + "\r\n");
    // On the host, 012 is finished and marked 済, while 013 has only its number and time.
    WriteBytes(host.filePath("temp/" + today + ".tmp"), "012\t10:15:00\t10:20:00\t2\t" + Sjis("済") +
                                                            "\t\t\t\t\t10:22:00\t\r\n" +
                                                            "013\t10:16:00\t\t\t\t\t\t\t\t\t\r\n");
    // HOST points at the host folder and TALK SELECT=1, so this station links and announces.
    WriteBytes(settings, "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n"
                         "[DISPLAY INFOMATION]\r\nTALK SELECT=1\r\n[TABLE INFOMATION]\r\nHOST=" +
                             host.path().toUtf8() + "\r\n");
    first.setProcessEnvironment(ProgramEnvironment(folder.filePath("capture.wav")));
    first.start(folder.filePath("callboard"), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString list = folder.filePath("temp/" + today + ".tmp");
    // 012 reaches the local list from the host's list.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(list).startsWith("012\t10:15:00\t"); }, 10000));
    // Locally the taken-in ticket carries 呼 and 2.
    EXPECT_TRUE(ReadBytes(list).contains("\t2\t" + Sjis("呼") + "\t"));
    EXPECT_TRUE(
        WaitUntil([&] { return ReadSetting("DISPLAY INFOMATION", "MACH CONT", settings) == "1"; }, 5000));
    // The display's refresh starts voicer, which speaks the number and deletes the request.
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(folder.filePath("capture.wav")); }, 10000));
    // The talk request for 012 is gone once voicer has spoken it.
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(folder.filePath("012.talk")); }, 10000));
}

TEST_F(StationProgramTest, SignalsEndStationAndKeypadWithoutAQuestion)
{
    // Each signal gets a fresh station and keypad in the same two QProcess objects. Each loop
    // writes the settings anew, so the loops do not depend on each other.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A power-off offer and the keypad's question would each wait for an answer.
        WriteBytes(settings,
                   "[USER INFOMATION]\r\nK_ANNAI=0\r\nS_DOWN=1\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n");
        start(first);
        // The station writes FORM afresh at its start: the keypad comes after it, as when the
        // station opens it.
        ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "4"; }, 10000))
            << signal;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(folder.filePath("callpad"), {"-qx"});
        ASSERT_TRUE(second.waitForStarted(5000));
        // The keypad raises FORM from 4 to 6; its end must bring FORM back to 4.
        ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "6"; }, 10000))
            << signal;
        // A talk request that only the station's own end work removes.
        WriteBytes(folder.filePath("012.talk"), "012\r\n");

        ::kill(static_cast<pid_t>(second.processId()), signal);
        ASSERT_TRUE(second.waitForFinished(10000)) << "keypad, signal " << signal;
        EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "4") << signal;
        // S_EXIT staying 0 shows that the keypad's end did not ask the station to close.
        EXPECT_EQ(ReadSetting("USER INFOMATION", "S_EXIT", settings), "0") << signal;
        // The station does not end with the keypad: it still takes a call in.
        const QString list = folder.filePath("temp/" + QDate::currentDate().toString("yyMMdd") + ".tmp");
        // Different for each loop: SIGTERM (15) gives "115", SIGINT (2) "102", SIGHUP (1) "101".
        const QByteArray number = QByteArray::number(100 + signal);
        // For SIGTERM this hands over "A0115+00000B".
        ASSERT_TRUE(AppendOperationCode(folder.path(), "A0" + QString::fromLatin1(number) + "+00000B"));
        EXPECT_TRUE(WaitUntil([&] { return ReadBytes(list).contains(number + '\t'); }, kHungTestMs))
            << signal;
        EXPECT_EQ(first.state(), QProcess::Running) << signal;

        ::kill(static_cast<pid_t>(first.processId()), signal);
        ASSERT_TRUE(first.waitForFinished(10000)) << "station, signal " << signal;
        // NormalExit means the station handled the signal and returned; it was not killed by the
        // signal.
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << signal;
        // FORM 0 is what the station leaves behind when it ends.
        EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "0") << signal;
        EXPECT_FALSE(QFile::exists(folder.filePath("012.talk"))) << signal; // its normal end work
    }
}

} // namespace
