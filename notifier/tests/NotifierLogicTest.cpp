/*
 * Unit tests drive the notifier's logic through its free functions, using a temporary installation
 * folder per test. Each test writes settings and data files into the folder, builds a
 * NotifierContext through the fixture, and checks what the functions return, what mails they would
 * send and what files they leave. The fixture's context replaces mail sending with a lambda that
 * records each call in sent and answers with sendResult, so a test sets sendResult before a call
 * to choose how the send ends. The clock is fixed at 10:30:05 on 2026-12-12, and message boxes go
 * to a ScriptedPrompt whose shown list the tests read back. Table-driven tests loop over Case
 * arrays and stream the input into each failure message.
 */
#include "ListingEntry.h"
#include "MailAccount.h"
#include "MailLibrary.h"
#include "Notices.h"
#include "NotifierJobs.h"
#include "RunMode.h"
#include "ScriptedPrompt.h"
#include "ServerSettings.h"
#include "ServiceValues.h"
#include "StatusPage.h"
#include "TestFiles.h"
#include "TlsRule.h"
#include "files/DayLog.h"
#include "settings/IniRedWrt.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NotifierLogicTest : public testing::Test
{
protected:
    // Builds a fresh context from the folder's current state on each call, so settings written
    // with set() beforehand are seen; the server settings are read from the folder here, when the
    // context is built, not when it is used.
    NotifierContext context()
    {
        NotifierContext result;
        result.installationFolder = folder.path();
        result.servers = LoadServerSettings(folder.path());
        result.prompt = &prompt;
        // A fixed clock makes the day log name 261212.log and the saved FTP BACK time 10:30:05
        // predictable.
        result.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(10, 30, 5)); };
        // Records the server, recipients, login, subject and body of each send, ignores the sixth
        // argument, and answers with whatever sendResult holds at the moment of the call.
        result.mail.sendMail = [this](const QString &server, const QString &recipients, const QString &login,
                                      const QString &subject, const QString &body, const QString &) {
            sent << QStringList{server, recipients, login, subject, body};
            return sendResult;
        };
        result.mail.isPlainAddress = IsPlainMailAddress;
        return result;
    }
    // Writes one key into the settings file of the fixture's folder; call it before context() or
    // before any function that reads the settings.
    void set(const char *section, const char *key, const QString &value)
    {
        WriteSetting(section, key, value, SettingsPathOf(folder.path()));
    }

    // Removed with its contents when the fixture is destroyed, so each test starts from an empty
    // installation folder.
    QTemporaryDir folder;
    ScriptedPrompt prompt;
    // One entry per send, in call order, each holding the five recorded strings in the order given
    // above.
    QList<QStringList> sent;
    // Left default-constructed, a send counts as succeeded, and SendNotice then returns false.
    MailResult sendResult;
};

TEST_F(NotifierLogicTest, ServerSettingsFromHkserverIni)
{
    // Each line holds an entry number, possibly padded with blanks or zeros, then one separator
    // character and a value; here entry 3 uses ':', entry 1 uses ' ' and '-', and entry 5 uses
    // '='. Entries that are left out or unusable keep their ServiceValues defaults.
    WriteBytes(folder.filePath("hkserver.ini"), "   3:mail.example.jp\r\n0001 smtp.example.jp\r\n0004\r\n"
                                                "0007 nowhere\r\n  01-first\r\n0005=web.example.jp\r\n");
    const ServerSettings servers = LoadServerSettings(folder.path());
    EXPECT_EQ(servers.smtpHost, "first"); // a later line for the same entry wins
    EXPECT_EQ(servers.pop3Host, ServiceValues::Pop3Host);
    EXPECT_EQ(servers.mailDomain, "mail.example.jp");
    EXPECT_EQ(servers.ftpHost, ServiceValues::FtpHost); // a line of four characters is skipped
    EXPECT_EQ(servers.webDomain, "web.example.jp");
}

TEST_F(NotifierLogicTest, PasswordIsPrefixAndTheLastSixOfTheCode)
{
    // The host before the tab picks the prefix: the zorvmail.jp host takes the own-host prefix and
    // any other host the other-host prefix; a code shorter than six characters, such as 1234, is
    // used whole.
    EXPECT_EQ(MailPassword("smtp.zorvmail.jp\t25", "ABC123456"),
              ServiceValues::PasswordPrefixOwnHost + "123456");
    EXPECT_EQ(MailPassword("smtp.example.jp\t25", "ABC123456"),
              ServiceValues::PasswordPrefixOtherHost + "123456");
    EXPECT_EQ(MailPassword("smtp.example.jp\t", "1234"), ServiceValues::PasswordPrefixOtherHost + "1234");
}

TEST_F(NotifierLogicTest, JobsBySwitchAndCredentials)
{
    struct Case
    {
        const char *commandLine;
        bool mailAccount;
        bool webAccount;
        std::optional<NotifierJob> job;
    };
    // Per the table, -JRV needs the mail pair, -JFTP and -JWEND need the web pair, and -JWEB needs
    // neither. An unknown or lower-case switch gives no job. With -JSD -JFTP the web job runs when
    // only the mail pair is set and is refused when only the web pair is.
    const Case cases[] = {
        {"", true, true, std::nullopt},
        {"-jrv", true, true, std::nullopt}, // switches are case-sensitive
        {"-JRV", true, false, NotifierJob::ReceiveAndNotify},
        {"-JRV", false, true, std::nullopt},
        {"-JSD", false, true, std::nullopt},
        {"-JFTP", false, true, NotifierJob::WebPage},
        {"-JFTP", true, false, std::nullopt},
        {"-JWEND", false, true, NotifierJob::EndOfDayPage},
        {"-JWEB", false, false, NotifierJob::WebTest},
        {"-JSD -JFTP", true, false, NotifierJob::WebPage}, // mail credentials asked, -JFTP runs
        {"-JSD -JFTP", false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        // A fresh folder per case keeps one case's credentials out of the next.
        QTemporaryDir caseFolder;
        const QString settings = SettingsPathOf(caseFolder.path());
        WriteSetting("MAIL INFOMATION", "USER ID", c.mailAccount ? "shop" : "", settings);
        WriteSetting("MAIL INFOMATION", "USER CODE", c.mailAccount ? "ABC123456" : "", settings);
        WriteSetting("FTP INFOMATION", "FTP USER", c.webAccount ? "web" : "", settings);
        WriteSetting("FTP INFOMATION", "FTP CODE", c.webAccount ? "20123456" : "", settings);
        EXPECT_EQ(ChooseJob(c.commandLine, settings), c.job) << c.commandLine;
    }
}

TEST_F(NotifierLogicTest, DayLogLinesOnlyWhereTheFolderExists)
{
    const QDateTime now(QDate(2026, 12, 12), QTime(9, 5, 7));
    WriteLog(folder.path(), now, "FTP:CLOSE");
    // With no log folder, WriteLog creates nothing at all, not even the folder.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QDir(folder.path()).mkdir("log"); // the station's folder, found whatever its case
    WriteLog(folder.path(), now, "FTP:CLOSE");
    WriteLog(folder.path(), now, "SND:失敗\r\nsecond line");
    // The file is named by the date as yyMMdd, so 2026-12-12 gives 261212.log. Each line is
    // stamped with date, time and a tab, has CR LF replaced by two blanks, is written in Shift_JIS
    // and ends with CR LF.
    EXPECT_EQ(ReadBytes(folder.filePath("log/261212.log")),
              "2026/12/12 09:05:07\tFTP:CLOSE\r\n2026/12/12 09:05:07\t" + Sjis("SND:失敗  second line") +
                  "\r\n");
}

TEST_F(NotifierLogicTest, NoticesAsComposedAndRules)
{
    set("MAIL INFOMATION", "USER ID", "shop");
    set("MAIL INFOMATION", "USER CODE", "ABC123456");
    set("MAIL INFOMATION", "DOMAIN", "mail.example.jp");
    set("MAIL INFOMATION", "PORT SMPT", "587");
    set("MAIL INFOMATION", "MSSG 3", "まもなく");
    set("MAIL INFOMATION", "MSSG 4", "順番です。");
    // This closing ends every body, the test mail's included.
    const QString closing = "\r\n※本メールは送信専用のため返信いただいてもお答えできません｡ ";

    // SendNotice returns true only for a failed send; a successful send or a skipped one gives
    // false.
    EXPECT_FALSE(SendNotice(context(), NoticeKind::Approach, "a@b.jp", "012"));
    ASSERT_EQ(sent.size(), 1);
    // The server string is host, tab, port from PORT SMPT, tab and the TLS mode.
    EXPECT_EQ(sent[0][0], ServiceValues::SmtpHost + "\t587\ttls"); // another computer: TLS or nothing
    EXPECT_EQ(sent[0][1], "a@b.jp");
    // The login is user ID at mail domain twice, the second followed by a colon and the password
    // built from the last six characters of USER CODE.
    EXPECT_EQ(sent[0][2], "shop@mail.example.jp\tshop@mail.example.jp:" +
                              ServiceValues::PasswordPrefixOwnHost + "123456");
    // The number goes before the fixed subject text; with an empty number, as in the Refused
    // notice below, only the fixed text remains.
    EXPECT_EQ(sent[0][3], "012番の方へお知らせ");
    // The Approach body joins MSSG 3 and MSSG 4 with nothing between them.
    EXPECT_EQ(sent[0][4], "まもなく順番です。" + closing); // no web domain: no page line

    // Page line, shop's copy; no copy to an address without "@".
    set("FTP INFOMATION", "DOMAIN", "web.example.jp");
    set("MAIL INFOMATION", "CC TYPE", "1");
    set("MAIL INFOMATION", "CC MAIL", "copy@shop.jp");
    sent.clear();
    SendNotice(context(), NoticeKind::Refused, "a@b.jp", "");
    // CC TYPE 1 adds the copy address to the recipients as a tab-separated bcc part.
    EXPECT_EQ(sent[0][1], "a@b.jp\tbcc\tcopy@shop.jp");
    EXPECT_EQ(sent[0][3], "お知らせ");
    // Once the FTP domain is set, a page line built from the web domain and the user ID goes
    // before the closing.
    EXPECT_EQ(sent[0][4],
              "大変申し訳ありませんがメール登録できませんでした。\r\nhttp://www.web.example.jp/web/shop/ "
              "からも順番をご覧いただけます" +
                  closing);
    set("MAIL INFOMATION", "CC MAIL", "copy.shop.jp");
    sent.clear();
    SendNotice(context(), NoticeKind::Registered, "a@b.jp", "005");
    EXPECT_EQ(sent[0][1], "a@b.jp");
    // The Registered subject has its own fixed text after the number.
    EXPECT_EQ(sent[0][3], "005番の方へ");

    // Never to the account itself or a mailer daemon, but for the test mail.
    sent.clear();
    // The account's own address and a MAILER-DAEMON address are skipped: no send happens and no
    // failure is reported.
    EXPECT_FALSE(SendNotice(context(), NoticeKind::Approach, "shop@mail.example.jp", "012"));
    EXPECT_FALSE(SendNotice(context(), NoticeKind::Approach, "MAILER-DAEMON@b.jp", "012"));
    EXPECT_TRUE(sent.isEmpty());
    // The Test kind still goes to a MAILER-DAEMON address; its subject is fixed and its body is
    // the closing alone.
    SendNotice(context(), NoticeKind::Test, "MAILER-DAEMON@b.jp", "");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][3], "ZORVSYSTEM");
    EXPECT_EQ(sent[0][4], closing);

    // A failure: logged, shown, reported.
    QDir(folder.path()).mkdir("Log");
    // A failure of kind Other carries the server's text; both the box and the log quote it after
    // "error: ".
    sendResult = {MailResult::Failure::Other, "535 authentication failed"};
    EXPECT_TRUE(SendNotice(context(), NoticeKind::Approach, "a@b.jp", "012"));
    // One error box per failed send, titled エラー, with the server text between the message and the
    // advice on the send port.
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].title, "エラー");
    EXPECT_EQ(prompt.shown()[0].text,
              "メール送信できませんでした。　\nError : error: 535 authentication failed\n\n"
              "インターネット環境の確認又は、メール送信ポート設定を変更してください。　　");
    EXPECT_TRUE(
        ReadBytes(folder.filePath("Log/261212.log")).contains("SND:error: 535 authentication failed"));
}

TEST_F(NotifierLogicTest, ListingEntriesAsTheIntakeJudgesThem)
{
    using Kind = ListingVerdict::Kind;
    struct Case
    {
        const char *entry;
        Kind kind;
        const char *code;
        const char *sender;
    };
    // A nine-digit code, blanks removed, from a plain sender dated today or yesterday is a
    // registration, and two-digit years are read too. Other subjects from a plain sender are
    // refused with the sender kept. An older date, an empty or test-mail subject, or a missing,
    // quoted or unreadable field only deletes.
    const Case cases[] = {
        {"Subject: 005123045\tFrom: taro@example.jp\tDate: 2026/12/12 10:00:00", Kind::Registration,
         "005123045", "taro@example.jp"},
        {"Subject: 005 123 045\tFrom: taro@example.jp\tDate: 2026/12/11 23:59:59", Kind::Registration,
         "005123045", "taro@example.jp"}, // blanks, yesterday
        {"Subject: 007912345\tFrom: a@b.jp\tDate: 26/12/12 10:00:00", Kind::Registration, "007912345",
         "a@b.jp"},
        {"Subject: 005123045\tFrom: a@b.jp\tDate: 2026/12/10 10:00:00", Kind::DeleteOnly, "",
         ""}, // two days ago
        {"Subject: 00512304\tFrom: a@b.jp\tDate: 2026/12/12 10:00:00", Kind::Refusal, "", "a@b.jp"},
        {"Subject: hello\tFrom: a@b.jp\tDate: 2026/12/12 10:00:00", Kind::Refusal, "", "a@b.jp"},
        {"Subject: \tFrom: a@b.jp\tDate: 2026/12/12 10:00:00", Kind::DeleteOnly, "", ""}, // empty subject
        {"Subject: ZORVSYSTEM\tFrom: a@b.jp\tDate: 2026/12/12 10:00:00", Kind::DeleteOnly, "",
         ""},                                                                        // the test mail
        {"Subject: 005123045\tDate: 2026/12/12 10:00:00", Kind::DeleteOnly, "", ""}, // no sender
        {"Subject: 005123045\tFrom: a@b.jp", Kind::DeleteOnly, "", ""},              // no date
        {"Subject: 005123045\tFrom: \"ab\"@b.jp\tDate: 2026/12/12 10:00:00", Kind::DeleteOnly, "", ""},
        {"Subject: 005123045\tFrom: a@b.jp\tDate: garbage", Kind::DeleteOnly, "", ""},
        // An address the Shift_JIS list cannot hold would be stored changed: refused instead.
        {"Subject: 005123045\tFrom: \xf0\x9f\x98\x80@b.jp\tDate: 2026/12/12 10:00:00", Kind::Refusal, "",
         "\xf0\x9f\x98\x80@b.jp"},
    };
    for (const Case &c : cases) {
        // The same day is passed to every case, so 2026/12/11 counts as yesterday and 2026/12/10
        // as two days ago.
        const ListingVerdict verdict = JudgeListingEntry(c.entry, QDate(2026, 12, 12), IsPlainMailAddress);
        EXPECT_EQ(verdict.kind, c.kind) << c.entry;
        EXPECT_EQ(verdict.code, c.code) << c.entry;
        EXPECT_EQ(verdict.sender, c.sender) << c.entry;
    }
}

TEST_F(NotifierLogicTest, StatusPagePieces)
{
    // Fifteen minute boundaries make a page stale; after midnight it is always rebuilt.
    EXPECT_TRUE(PageIsFresh("10:00:00", QTime(10, 14, 59)));
    EXPECT_FALSE(PageIsFresh("10:00:00", QTime(10, 15, 0)));
    // Minute boundaries are counted, not elapsed time: 10:00:59 to 10:15:00 is 14 minutes 1 second
    // yet crosses 15 boundaries.
    EXPECT_EQ(MinuteBoundariesBetween(QTime(10, 0, 59), QTime(10, 15, 0)), 15);
    // A clock time earlier than the stamp means midnight has passed.
    EXPECT_FALSE(PageIsFresh("23:50:00", QTime(0, 5, 0)));
    EXPECT_FALSE(PageIsFresh("", QTime(10, 0, 0)));
    // A stamp not written as hh:mm:ss never counts as fresh.
    EXPECT_FALSE(PageIsFresh("10:00", QTime(10, 0, 0)));

    // 0, 7 and an empty value all give b5daff, and 2.5 gives the same colour as 1.
    for (const auto &[colour, expected] : {std::pair{"0", "b5daff"},
                                           {"7", "b5daff"},
                                           {"", "b5daff"},
                                           {"1", "ffd9ff"},
                                           {"2", "bfdfff"},
                                           {"6", "ffe3c8"},
                                           {"2.5", "ffd9ff"}})
        EXPECT_EQ(PageColour(colour), expected) << colour;

    // The tel: link holds the digits alone, with brackets and hyphens dropped. A number written
    // without separators, or one of 16 characters, comes back unchanged, and so does an empty one.
    EXPECT_EQ(TelephonePart("03-1234-5678"), "電話:<a href=\"tel:0312345678\">03-1234-5678</a>");
    EXPECT_EQ(TelephonePart("(03)1234-5678"), "電話:<a href=\"tel:0312345678\">(03)1234-5678</a>");
    EXPECT_EQ(TelephonePart("0312345678"), "0312345678");
    EXPECT_EQ(TelephonePart("0123-456-789-0123"), "0123-456-789-0123"); // 16 characters
    EXPECT_EQ(TelephonePart(""), "");

    const QString list = folder.filePath("list.tmp");
    // A missing list file gives three dashes.
    EXPECT_EQ(CalledNumbersText(list), "---");
    // Only rows whose fifth field is 呼 count, blanks around it allowed; each number is followed by
    // a blank, and the result lists 005 before 012 although the file has 012 first.
    WriteBytes(list, "012\t10:00:00\t10:05:00\t\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n" +
                         "007\t10:01:00\t10:05:00\t\t" + Sjis("済") + "\t\t\t\t\t10:06:00\t\r\n" +
                         "005\t10:02:00\t10:07:00\t\t " + Sjis("呼") + " \t\t\t\t\t\t\r\n");
    EXPECT_EQ(CalledNumbersText(list), "005 012 ");

    // The fields follow PageTexts in order: colour, time, title, name, four messages, telephone,
    // called numbers and the bottom message.
    PageTexts texts{"b5daff",
                    QDateTime(QDate(2026, 12, 5), QTime(9, 7)),
                    "さくら歯科",
                    "予約受付中",
                    {"m1", "m2", "m3", "m4"},
                    "03-1234-5678",
                    "005 012 ",
                    "会計窓口へ"};
    // BColor and each I-prefixed token are replaced by their text. Imaciban is empty here, Imssg5
    // gets the telephone link, and Inban wraps the called numbers in a FONT tag.
    EXPECT_EQ(
        FillPageTemplate("BColor|Imm/Idd Ihh:Inn|Ititle|Iname|Imssg1 Imssg2 Imssg3 Imssg4|Imaciban|Imssg5|"
                         "Inban|Ibmsg",
                         texts),
        "b5daff|12/05 09:07|さくら歯科|予約受付中|m1 m2 m3 m4||電話:<a "
        "href=\"tel:0312345678\">03-1234-5678</a>|"
        "<FONT color=#ff0080 size=-2><B>005 012 </B></FONT>|会計窓口へ");

    const QString page = "<table>\n<tr><td>会計窓口へ</td></tr>\r\n</table>";
    // The line holding the marker becomes a TR/TD row with the end message. Every line, a lone LF
    // one included, ends with CR LF, and one more is added after the last line.
    EXPECT_EQ(ApplyEndMessage(page, "会計窓口へ", "本日の業務は終了いたしました"),
              "<table>\r\n<TR><TD>本日の業務は終了いたしました</TD></TR>\r\n</table>\r\n");
    EXPECT_EQ(ApplyEndMessage(page, "", "x"), page); // an empty marker would match every line
}

TEST_F(NotifierLogicTest, PageIsBuiltWhenDueFromTheTemplate)
{
    // context() answers 10:30:05 as the time.
    set("USER INFOMATION", "TODAY", "261212");
    set("RUDODO1 INFOMATION", "USER NAME", "さくら歯科");
    set("DISPLAY INFOMATION", "MSSG 2", "会計へ");
    WriteBytes(folder.filePath("temp/261212.tmp"),
               "012\t10:00:00\t10:05:00\t\t" + Sjis("呼") + "\t\t\t\t\t\t\r\n");
    // The page name is returned even when nothing was built, so the tests check the file instead.
    EXPECT_EQ(BuildStatusPage(context()), "index.htm"); // no template: nothing
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm")));

    // The template is the page name with a trailing underscore, stored in Shift_JIS.
    WriteBytes(folder.filePath("index.htm_"),
               Sjis("<p>Ititle</p>\r\n<p>Inban</p>\r\n<tr><td>Ibmsg</td></tr>\r\n"));
    set("FTP INFOMATION", "FTP BACK", "10:20:00"); // built ten minutes ago
    BuildStatusPage(context());
    // From 10:20:00 to 10:30:05 there are 10 minute boundaries, under 15, so the page counts as
    // fresh and nothing is written.
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm")));
    set("FTP INFOMATION", "FTP BACK", "");
    EXPECT_EQ(BuildStatusPage(context()), "index.htm");
    // Inban gets 012, read from the temp list named by TODAY, and Ibmsg gets DISPLAY MSSG 2.
    EXPECT_EQ(ReadBytes(folder.filePath("index.htm")),
              Sjis("<p>さくら歯科</p>\r\n<p><FONT color=#ff0080 size=-2><B>012 </B></FONT></p>\r\n"
                   "<tr><td>会計へ</td></tr>\r\n"));
    // A build stores the clock time as FTP BACK, which starts the next fifteen-minute wait.
    EXPECT_EQ(ReadSetting("FTP INFOMATION", "FTP BACK", SettingsPathOf(folder.path())), "10:30:05");
}

TEST_F(NotifierLogicTest, PageNameLooksForAnotherInstallationBeside)
{
    // Installations sit as folders under one parent, and PageName looks at the folders beside its
    // own.
    QTemporaryDir parent;
    const QString own = parent.filePath("rudodo");
    QDir().mkpath(own);
    WriteSetting("FTP INFOMATION", "FTP USER", "u", SettingsPathOf(own));
    WriteSetting("FTP INFOMATION", "FTP CODE", "20123456", SettingsPathOf(own));
    WriteSetting("FTP INFOMATION", "DOMAIN", "d.jp", SettingsPathOf(own));
    EXPECT_EQ(PageName(own), "index.htm"); // the installation itself does not count
    const QString other = parent.filePath("rudodo2");
    QDir().mkpath(other);
    WriteSetting("FTP INFOMATION", "FTP USER", "u", SettingsPathOf(other));
    WriteSetting("FTP INFOMATION", "FTP CODE", "20123456", SettingsPathOf(other));
    EXPECT_EQ(PageName(own), "index.htm"); // without its domain it has no web service
    WriteSetting("FTP INFOMATION", "DOMAIN", "d.jp", SettingsPathOf(other));
    // Another installation with FTP USER, FTP CODE and DOMAIN all set switches the name to
    // annai.htm.
    EXPECT_EQ(PageName(own), "annai.htm");
}

TEST_F(NotifierLogicTest, PlainAddressesOnly)
{
    // Only a bare local@domain passes: dots and a plus are allowed, while blanks, tabs, line
    // breaks, display names, lists, a doubled @ and a quoted local part are rejected.
    for (const char *good : {"a@b.jp", "taro.yamada+q@mail.example.co.jp"})
        EXPECT_TRUE(IsPlainMailAddress(good)) << good;
    for (const char *bad : {"", "a", "a@", "@b.jp", "a b@c.jp", "a@b.jp\tx", "a@b.jp\r\nBcc: x@y.jp",
                            "Taro <a@b.jp>", "a@b.jp, c@d.jp", "a@@b.jp", "\"a\"@b.jp"})
        EXPECT_FALSE(IsPlainMailAddress(bad)) << bad;
}

} // namespace

namespace {

TEST_F(NotifierLogicTest, EachNoticeLineLeavesSenderTmpAsSoonAsItWasHandled)
{
    // A run that dies between two mails must not send the first again: at every send the
    // file holds only the lines not handled yet. A line appended meanwhile is kept.
    set("USER INFOMATION", "TODAY", "261212");
    set("USER INFOMATION", "M_CONCT", "0");
    set("MAIL INFOMATION", "USER ID", "shop");
    set("MAIL INFOMATION", "USER CODE", "ABC123456");
    QDir(folder.path()).mkpath("temp");
    QDir(folder.path()).mkpath("Log");
    WriteBytes(folder.filePath("temp/261212.tmp"), "");
    const QString senders = folder.filePath("sender.tmp");
    // Each line is a time, a three-digit number and an address; the middle line has no usable
    // address.
    const QByteArray lines[] = {"08:00:00008a@example.jp\r\n", "08:01:00009not an address@\r\n",
                                "08:02:00010c@example.jp\r\n"};
    WriteBytes(senders, lines[0] + lines[1] + lines[2]);
    NotifierContext run = context();
    // Both waiter callbacks do nothing, so no real waiting happens during the run.
    run.waiter = LockWaiter{[] {}, [](int) {}};
    QList<QByteArray> seenAtSend;
    run.mail.sendMail = [&](const QString &, const QString &, const QString &, const QString &,
                            const QString &, const QString &) {
        // Captures the file as it stands at each send, to show what is still left in it at that
        // moment.
        seenAtSend << ReadBytes(senders);
        if (seenAtSend.size() == 1)
            WriteBytes(senders, ReadBytes(senders) + "08:03:00011d@example.jp\r\n"); // appended meanwhile
        return MailResult();
    };
    SendApproachNotices(run);
    // Three sends for four lines, since the line with the unusable address sends nothing.
    ASSERT_EQ(seenAtSend.size(), 3);
    EXPECT_EQ(seenAtSend[0], lines[0] + lines[1] + lines[2]);
    // By the second send, the first line and the unusable line are gone, and the line appended
    // during the first send is still there.
    EXPECT_EQ(seenAtSend[1], lines[2] + "08:03:00011d@example.jp\r\n");
    EXPECT_EQ(seenAtSend[2], "08:03:00011d@example.jp\r\n");
    // The file is removed once no line is left in it.
    EXPECT_FALSE(QFile::exists(senders));
    // The address that was not used is in the day log.
    EXPECT_TRUE(fromCp932(ReadBytes(folder.filePath("Log/261212.log"))).contains("not an address@"));
}

TEST_F(NotifierLogicTest, PlainLoginKeyLetsAnOldServerWithoutTlsBeUsed)
{
    set("MAIL INFOMATION", "USER ID", "shop");
    set("MAIL INFOMATION", "PORT SMPT", "587");
    // Refused for want of TLS: the box says why and what the shop can do.
    sendResult = {MailResult::Failure::NoTls, "STARTTLS not offered"};
    // A NoTls failure counts as a failed send, and the box names the setting that allows plain
    // login.
    EXPECT_TRUE(SendNotice(context(), NoticeKind::Approach, "a@b.jp", "012"));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains("暗号化(TLS)に対応していない"))
        << prompt.shown()[0].text.toStdString();
    EXPECT_TRUE(prompt.shown()[0].text.contains("PLAIN LOGIN=1"));

    sendResult = {};
    set("NOTIFIER", "PLAIN LOGIN", "1");
    // With PLAIN LOGIN=1 in the NOTIFIER section, the same server is sent with plain in place of
    // tls.
    EXPECT_FALSE(SendNotice(context(), NoticeKind::Approach, "a@b.jp", "012"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0][0], ServiceValues::SmtpHost + "\t587\ttls");
    EXPECT_EQ(sent[1][0], ServiceValues::SmtpHost + "\t587\tplain");
}

TEST(TlsRuleTest, TlsIsRequiredForEveryServerOfAnotherComputerUnlessTheShopAllowsPlain)
{
    struct Case
    {
        const char *host;
        bool plainAllowed;
        TlsRule rule;
    };
    // Loopback names and addresses pass: any letter case, any 127.x.x.x address, and ::1 bare,
    // bracketed or IPv4-mapped may use TLS where offered. Any other host requires TLS unless plain
    // is allowed, including an empty host and a name that only begins with localhost.
    const Case cases[] = {
        {"localhost", false, TlsRule::WhereOffered},
        {"LOCALHOST", false, TlsRule::WhereOffered},
        {"127.0.0.1", false, TlsRule::WhereOffered},
        {"127.4.5.6", false, TlsRule::WhereOffered},
        {"::1", false, TlsRule::WhereOffered},
        {"[::1]", false, TlsRule::WhereOffered},
        {"::ffff:127.0.0.1", false, TlsRule::WhereOffered},
        {"smtp.example.jp", false, TlsRule::Required},
        {"localhost.example.jp", false, TlsRule::Required},
        {"192.168.1.10", false, TlsRule::Required},
        {"128.0.0.1", false, TlsRule::Required},
        {"::2", false, TlsRule::Required},
        {"", false, TlsRule::Required},
        {"smtp.example.jp", true, TlsRule::WhereOffered},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TlsRuleFor(c.host, c.plainAllowed), c.rule) << c.host << " " << c.plainAllowed;
}

} // namespace
