// callboard as a program in a fresh installation folder.
#include "IniRedWrt.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class StationProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        for (QProcess *process : {&first, &second}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    void start(QProcess &process)
    {
        process.setProcessEnvironment(ProgramEnvironment());
        process.start(folder.filePath("callboard"), {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QProcess first, second;
};

TEST_F(StationProgramTest, EmptyFolderGetsFoldersAndDefaults)
{
    start(first);
    // The defaults are written before the first-run message waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(settings).contains("HOST="); }, 10000));
    for (const char *name : {"temp", "log", "pda", "pda/cab"})
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).isDir()) << name;
    EXPECT_EQ(ReadSetting("RUDODO1 INFOMATION", "FIRST NO", settings), "1");
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "TOUCH IMAGE", settings), "3");
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StationProgramTest, NewDayAndSecondStart)
{
    WriteBytes(settings,
               "[USER INFOMATION]\r\nTODAY=200101\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n");
    WriteBytes(folder.filePath("012.talk"), "012\r\n"); // a leftover of the last run
    start(first);
    const QString today = QDate::currentDate().toString("yyMMdd");
    ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "TODAY", settings) == today; }, 10000));
    EXPECT_FALSE(QFile::exists(folder.filePath("012.talk")));
    QThread::msleep(1000);

    // A second copy ends at once and touches nothing, not even a new talk request.
    WriteBytes(folder.filePath("013.talk"), "013\r\n");
    const QByteArray before = ReadBytes(settings);
    start(second);
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(ReadBytes(settings), before);
    EXPECT_TRUE(QFile::exists(folder.filePath("013.talk")));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StationProgramTest, SignalsEndStationAndKeypadWithoutAQuestion)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A power-off offer and the keypad's question would each wait for an answer.
        WriteBytes(settings,
                   "[USER INFOMATION]\r\nK_ANNAI=0\r\nS_DOWN=1\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n");
        start(first);
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(folder.filePath("callpad"), {"-qx"});
        ASSERT_TRUE(second.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "6"; }, 10000))
            << signal;
        WriteBytes(folder.filePath("012.talk"), "012\r\n");

        ::kill(static_cast<pid_t>(second.processId()), signal);
        ASSERT_TRUE(second.waitForFinished(10000)) << "keypad, signal " << signal;
        EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "4") << signal;
        EXPECT_EQ(ReadSetting("USER INFOMATION", "S_EXIT", settings), "0") << signal;
        QThread::msleep(1500); // the station does not end with the keypad
        EXPECT_EQ(first.state(), QProcess::Running) << signal;

        ::kill(static_cast<pid_t>(first.processId()), signal);
        ASSERT_TRUE(first.waitForFinished(10000)) << "station, signal " << signal;
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(ReadSetting("USER INFOMATION", "FORM", settings), "0") << signal;
        EXPECT_FALSE(QFile::exists(folder.filePath("012.talk"))) << signal; // its normal end work
    }
}

} // namespace
