/*
 * Checks the FTP client's parts that need no server: parsing both listing forms into FTPFile
 * entries, the port rule, which names go as text, the error numbers of failed connections, and
 * that a web test cancelled at its first box writes no page. The listing cases fix today's date so
 * lines without a year resolve the same way every run.
 */
#include "FtpListing.h"
#include "McWinFTP.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "WebJob.h"
#include "settings/IniRedWrt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FtpClientTest, ListingLinesOfBothForms)
{
    // line is one listing line, machine marks the fact form (key=value; name), entry whether it
    // yields an entry; the rest are the expected fields, with type 16 for a directory and 0 for a
    // file.
    struct Case
    {
        const char *line;
        bool machine;
        bool entry;
        const char *name;
        quint64 size;
        const char *time;
        int type;
    };
    // The year of a line without one comes from today: Dec 12 10:30 falls in 2026, while Dec 31
    // lies after today and so falls in 2025.
    const QDate today(2026, 12, 12);
    const Case cases[] = {
        {"modify=20261212103045;perm=r;size=1234;type=file; index.html\r", true, true, "index.html", 1234,
         "2026/12/12 10:30:45", 0},
        {"modify=20261201000000;type=dir; web", true, true, "web", 0, "2026/12/01 00:00:00", 16},
        {"type=cdir; .", true, false, "", 0, "", 0},
        {"modify=20261212103045;size=5;type=file; name with blanks.txt", true, true, "name with blanks.txt",
         5, "2026/12/12 10:30:45", 0},
        {"-rw-r--r--   1 owner    group        1234 Dec 12 10:30 index.htm", false, true, "index.htm", 1234,
         "2026/12/12 10:30:00", 0},
        {"-rw-r--r--   1 owner    group          10 Dec 31 23:59 old.txt", false, true, "old.txt", 10,
         "2025/12/31 23:59:00", 0}, // no year, later than today: last year
        {"drwxr-xr-x   2 owner    group        4096 Jan  5  2024 archive", false, true, "archive", 4096,
         "2024/01/05 00:00:00", 16},
        {"drwxr-xr-x   2 owner    group        4096 Jan  5  2024 ..", false, false, "", 0, "", 0},
        {"total 12", false, false, "", 0, "", 0},
        {"-rw-r--r-- 1 o o 123 Dec 24 1003    ", false, false, "", 0, "", 0}, // a name of blanks
        {"", false, false, "", 0, "", 0},
    };
    for (const Case &c : cases) {
        FTPFile entry;
        // The "." and ".." entries, a "total" line, a cdir fact, a name of blanks and an empty
        // line all answer false.
        EXPECT_EQ(ParseListingLine(c.line, c.machine, today, entry), c.entry) << c.line;
        if (!c.entry)
            continue;
        EXPECT_EQ(entry.FileName, c.name) << c.line;
        EXPECT_EQ(entry.FileSize, c.size) << c.line;
        EXPECT_EQ(entry.FileDate.toString("yyyy/MM/dd HH:mm:ss"), c.time) << c.line;
        EXPECT_EQ(entry.FileType, c.type) << c.line;
        // No parsed line marks the end of a search.
        EXPECT_FALSE(entry.SearchEnd) << c.line;
    }
}

TEST(FtpClientTest, PortRuleAndTextNames)
{
    McWinFTP ftp({});
    // 20 and 60001 are replaced by 21, while 21, 2121 and 60000 are kept as set.
    for (const auto &[set, kept] : {std::pair{20, 21}, {60001, 21}, {60000, 60000}, {21, 21}, {2121, 2121}}) {
        ftp.setInet_FtpPort(set);
        EXPECT_EQ(ftp.Inet_FtpPort(), kept) << set;
    }
    // Case is ignored: INDEX.HTM counts as text like news.txt, an image name does not.
    EXPECT_TRUE(McWinFTP::IsTextTransferName("INDEX.HTM"));
    EXPECT_TRUE(McWinFTP::IsTextTransferName("news.txt"));
    EXPECT_FALSE(McWinFTP::IsTextTransferName("logo.gif"));
}

TEST(FtpClientTest, ConnectionFailuresCarryTheirNumbers)
{
    QList<long> numbers;
    // The error callback records each failure's number in the order the failures happen.
    McWinFTP ftp([&](long number, const QString &) { numbers << number; });
    ftp.RemoteHost = "127.0.0.1";
    ftp.setInet_FtpPort(59999); // nothing listens there on a test machine
    EXPECT_FALSE(ftp.OpenSession());
    ftp.RemoteHost = "no-such-host.invalid";
    EXPECT_FALSE(ftp.OpenSession());
    // The refused connection reports 12029, the name that cannot resolve (.invalid names never do)
    // reports 12007.
    EXPECT_EQ(numbers, (QList<long>{12029, 12007}));
}

TEST(FtpClientTest, WebTestCancelledAtItsFirstBoxDoesNothing)
{
    QTemporaryDir folder;
    // index.htm_ is the page source; a run that went on would produce index.htm next to it.
    WriteBytes(folder.filePath("index.htm_"), "<p>Inban</p>");
    WriteSetting("FTP INFOMATION", "FTP USER", "shop", SettingsPathOf(folder.path()));
    WriteSetting("FTP INFOMATION", "FTP CODE", "20123456", SettingsPathOf(folder.path()));
    ScriptedPrompt prompt;
    // The only queued answer cancels the first box, so no later box may be shown.
    prompt.queueAnswer(MessagePrompt::Answer::Cancel);
    NotifierContext context;
    context.installationFolder = folder.path();
    context.prompt = &prompt;
    context.now = [] { return QDateTime::currentDateTime(); };
    EXPECT_FALSE(RunWebJob(context, WebRun::Test));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].title, "接続確認");
    EXPECT_TRUE(prompt.shown()[0].text.startsWith("Ｗｅｂの接続テストを行います。"));
    // No page was written, so the cancel stopped the job before any file work.
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm")));
}

} // namespace
