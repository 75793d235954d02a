// The web job as a program against a real FTP server (pyftpdlib on 127.0.0.1).
#include "FtpServer.h"
#include "LocalPorts.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "settings/IniRedWrt.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test runs the installed notifier program as a child process on a prepared installation.
// SetUp writes server settings, today's list and the settings file, and startServer starts
// pyftpdlib serving the remote folder.
class WebJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!FtpServerAvailable())
            GTEST_SKIP() << "pyftpdlib is missing: run through scripts/test.sh";
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("Log");
        port = FreeLocalPort(); // nothing listens there until a test starts its server
        // The program reads the real clock, so the list and the day log are named by today's date
        // as yyMMdd.
        today = QDate::currentDate().toString("yyMMdd");
        // Entry 4 points at the local server and entry 5 gives the web domain; this text is also
        // served as the remote copy in some tests.
        hkserver = "0004 127.0.0.1\r\n0005 example.jp\r\n";
        WriteBytes(folder.filePath("hkserver.ini"), hkserver);
        WriteBytes(folder.filePath("temp/" + today + ".tmp"),
                   "012\t10:00:00\t10:05:00\t\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n");
        // The settings file is written directly as bytes, with its Japanese values in Shift_JIS
        // and CR LF line ends.
        WriteBytes(settings, "[USER INFOMATION]\r\nTODAY=" + today.toLatin1() +
                                 "\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=" + Sjis("さくら歯科") +
                                 "\r\n[DISPLAY INFOMATION]\r\nMSSG 2=" + Sjis("会計窓口へ") +
                                 "\r\n[FTP INFOMATION]\r\nFTP USER=shop\r\nFTP CODE=20123456\r\nFTP PORT=" +
                                 QByteArray::number(port) +
                                 "\r\nFTP MSSGE=" + Sjis("本日の業務は終了いたしました") + "\r\n");
    }
    void TearDown() override
    {
        // Stops the server whether or not the test started one.
        server.kill();
        server.waitForFinished(5000);
    }
    // The web host: user "exampleshop" (web domain without ".jp", then FTP USER), password
    // the prefix and the last six characters of FTP CODE.
    void startServer()
    {
        // StartFtpServer overwrites port with the port the server really listens on, which is why
        // FTP PORT is written again right after.
        ASSERT_TRUE(StartFtpServer(server, remote.path(), port, "exampleshop", "zw123456"));
        WriteSetting("FTP INFOMATION", "FTP PORT", QString::number(port), settings);
    }
    // Returns only whether the program ended within 60 seconds, not how it ended; the tests judge
    // the run by its files and log.
    bool runNotifier(const QString &job)
    {
        QProcess notifier;
        notifier.setProcessEnvironment(ProgramEnvironment());
        notifier.start(folder.filePath("notifier"), {job});
        return notifier.waitForFinished(60000);
    }
    QByteArray log() { return ReadBytes(folder.filePath("Log/" + today + ".log")); }
    QString setting(const char *section, const char *key) { return ReadSetting(section, key, settings); }

    TestInstallationFolder folder;
    QTemporaryDir remote;
    QString settings = SettingsPathOf(folder.path());
    QProcess server;
    int port = 0;
    QString today;
    QByteArray hkserver;
};

TEST_F(WebJobTest, PagePublishedNewsAndServerSettingsFetched)
{
    startServer();
    WriteBytes(remote.filePath("index.html"), "old page");
    QProcess euc;
    // The news is stored on the server as EUC-JP by iconv; the program must keep it locally as
    // Shift_JIS in news.sjis.
    euc.start("iconv", {"-f", "UTF-8", "-t", "EUC-JP", "-o", remote.filePath("news.txt")});
    euc.write("ただ今キャンペーン中です。\r\n年末年始のお知らせ\r\n");
    euc.closeWriteChannel();
    euc.waitForFinished();
    WriteBytes(remote.filePath("hkserver.ini"), hkserver);
    for (int filler = 0; filler < 30; ++filler) // more entries than the first 21
        WriteBytes(remote.filePath(QStringLiteral("a%1.gif").arg(filler, 2, 10, QChar(u'0'))), "gif");

    ASSERT_TRUE(runNotifier("-JFTP"));
    const QByteArray published = ReadBytes(remote.filePath("index.html"));
    EXPECT_TRUE(published.contains("012 ")) << published.toStdString();
    EXPECT_TRUE(published.contains(Sjis("さくら歯科")));
    // The page that was live as index.html is moved to index.htm on the server before the new page
    // takes its name.
    EXPECT_EQ(ReadBytes(remote.filePath("index.htm")), "old page"); // the page it replaced
    EXPECT_FALSE(QFile::exists(remote.filePath("index.xxx")));
    // The local page is gone once it has been uploaded.
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm")));
    EXPECT_EQ(setting("FTP INFOMATION", "DOMAIN"), "example.jp");
    EXPECT_EQ(setting("USER INFOMATION", "W_CONCT"), "0");
    EXPECT_EQ(ReadBytes(folder.filePath("news.sjis")),
              Sjis("ただ今キャンペーン中です。\r\n年末年始のお知らせ\r\n"));
    EXPECT_FALSE(QFile::exists(remote.filePath("hkserver.ini"))); // taken away once fetched
    EXPECT_FALSE(QFile::permissions(folder.filePath("hkserver.ini")) & QFile::WriteOwner); // read-only
    EXPECT_EQ(setting("FTP INFOMATION", "FTP BACK"), ""); // new server settings: rebuild next time
    for (const char *line :
         {"FTP:OPEN OK", "FTP:PutFile OK", "FTP:RenameFile", "FTP:NEWS RCV", "FTP:SEVE RCV", "FTP:CLOSE"})
        EXPECT_TRUE(log().contains(line)) << line;

    // Again: the news did not change, so it is not fetched again.
    ASSERT_TRUE(runNotifier("-JFTP"));
    // The second run publishes again, yet the news is fetched only once in total.
    EXPECT_EQ(log().count("FTP:NEWS RCV"), 1);
    EXPECT_EQ(log().count("FTP:PutFile OK"), 2);
    EXPECT_TRUE(ReadBytes(remote.filePath("index.htm")).contains("012 ")); // the first new page moved aside
}

TEST_F(WebJobTest, ADownloadCutOffBeforeItTakesTheCopysPlaceLeavesTheOldCopyWhole)
{
    startServer();
    const QByteArray changed = "0004 127.0.0.1\r\n0005 example.com\r\n";
    WriteBytes(remote.filePath("hkserver.ini"), changed);
    QFile old(folder.filePath("hkserver.ini"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The local copy is made a day older than the server's.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    old.close();

    QProcess cut;
    QProcessEnvironment environment = ProgramEnvironment();
    // This variable makes the program crash at the named step of the download, which the test
    // confirms through the crash exit.
    environment.insert("RUDODO_FAULT_POINT", "download-before-replace");
    cut.setProcessEnvironment(environment);
    cut.start(folder.filePath("notifier"), {"-JFTP"});
    ASSERT_TRUE(cut.waitForFinished(60000));
    ASSERT_EQ(cut.exitStatus(), QProcess::CrashExit); // it died at the step
    // The local file still holds the content SetUp wrote.
    EXPECT_EQ(ReadBytes(folder.filePath("hkserver.ini")), hkserver);

    WriteSetting("FTP INFOMATION", "FTP BACK", "", settings); // the page is published again
    ASSERT_TRUE(runNotifier("-JFTP"));
    EXPECT_EQ(ReadBytes(folder.filePath("hkserver.ini")), changed);
    // The second run puts the new content in place and leaves no other hkserver file, hidden ones
    // included.
    EXPECT_EQ(QDir(folder.path()).entryList({"hkserver*"}, QDir::Files | QDir::Hidden),
              QStringList{"hkserver.ini"});
}

TEST_F(WebJobTest, FailuresAreLoggedAndThePageKept)
{
    // Server down: the run ends, W_CONCT "1", the page stays for the next run.
    ASSERT_TRUE(runNotifier("-JFTP"));
    EXPECT_EQ(setting("USER INFOMATION", "W_CONCT"), "1");
    // A connection that cannot be made logs OPEN NG with its code and sets W_CONCT to 1.
    EXPECT_TRUE(log().contains("FTP:OPEN NG 12029/")) << log().toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath("index.htm")));

    // A refused login.
    startServer();
    // A changed FTP CODE gives a wrong password, since the password is built from its last six
    // characters.
    WriteSetting("FTP INFOMATION", "FTP CODE", "20999999", settings);
    WriteSetting("FTP INFOMATION", "FTP BACK", "", settings);
    ASSERT_TRUE(runNotifier("-JFTP"));
    EXPECT_TRUE(log().contains("FTP:OPEN NG 12015/")) << log().toStdString();
    EXPECT_EQ(setting("USER INFOMATION", "W_CONCT"), "1");

    // An empty page arrives with size 0: it is not put in place.
    WriteSetting("FTP INFOMATION", "FTP CODE", "20123456", settings);
    WriteSetting("FTP INFOMATION", "FTP BACK", "", settings);
    WriteBytes(folder.filePath("index.htm_"), "");
    // The page kept by the failed runs is removed, so this run builds a fresh one from the empty
    // template.
    QFile::remove(folder.filePath("index.htm"));
    ASSERT_TRUE(runNotifier("-JFTP"));
    EXPECT_TRUE(log().contains("FTP:Rename NG")) << log().toStdString();
    EXPECT_FALSE(QFile::exists(remote.filePath("index.html")));
}

TEST_F(WebJobTest, EndOfDayAndWebTestPages)
{
    startServer();
    // -JWEND puts the FTP MSSGE text in place of the row that held DISPLAY MSSG 2.
    ASSERT_TRUE(runNotifier("-JWEND"));
    const QByteArray page = ReadBytes(remote.filePath("index.html"));
    EXPECT_TRUE(page.contains("<TR><TD>" + Sjis("本日の業務は終了いたしました") + "</TD></TR>"))
        << page.toStdString();
    EXPECT_FALSE(page.contains(Sjis("会計窓口へ")));
    // FTP BACK stays empty after the end-of-day page, so the next run rebuilds.
    EXPECT_EQ(setting("FTP INFOMATION", "FTP BACK"), "");

    // The web test without a display: its boxes go to the day log, its verdict too.
    ASSERT_TRUE(runNotifier("-JWEB"));
    EXPECT_TRUE(log().contains(Sjis("接続テスト: 接続テストが完了しました。"))) << log().toStdString();
    server.kill();
    server.waitForFinished(5000);
    // With the server stopped, the next web test fails and writes its verdict to the log.
    ASSERT_TRUE(runNotifier("-JWEB"));
    EXPECT_TRUE(log().contains(Sjis("接続テストに問題がありました。")));
}

} // namespace
