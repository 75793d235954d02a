// The mail library and the notifier's mail jobs against real servers on 127.0.0.1.
#include "MailConnectionTest.h"
#include "MailLibrary.h"
#include "MailServers.h"
#include "ScriptedPrompt.h"
#include "ServerSettings.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"
#include "text/TextEncoding.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The user code written by configure(), "ABC123456", ends in the six digits this password carries,
// so configure() with "ABC999999" gives a login the servers refuse.
const QString kPassword = QStringLiteral("Zv123456"); // prefix of other hosts + last six of the code
const QString kAccount = QStringLiteral("shop@zorvmail.test");
// Every notifier mail checked below ends with this line, after a newline.
const QString kClosing = QStringLiteral("※本メールは送信専用のため返信いただいてもお答えできません｡ ");

QString server(int port)
{
    // Server addresses are host TAB port; the TLS cases below append "\ttls" to the same string.
    return QStringLiteral("127.0.0.1\t%1").arg(port);
}

// The messages addressed to `recipient`, as subject → body (line ends as LF).
QMap<QString, QString> mailsTo(const QJsonArray &messages, const QString &recipient)
{
    // A later message with the same subject replaces an earlier one, so two mails with one subject
    // to one recipient show once.
    QMap<QString, QString> found;
    for (const QJsonValue &value : messages) {
        const QJsonObject message = value.toObject();
        // contains() rather than equality, so a "to" holding several addresses matches each of
        // them.
        if (message["to"].toString().contains(recipient))
            found.insert(message["subject"].toString(), message["body"].toString().replace("\r\n", "\n"));
    }
    return found;
}

class MailExchangeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The servers need dovecot; without it every test here is skipped rather than failed.
        if (!QFile::exists("/usr/sbin/dovecot"))
            GTEST_SKIP() << "dovecot is missing: run through scripts/test.sh";
    }
};

TEST_F(MailExchangeTest, AutomaticAndBulkMailIsNeverAnsweredAndFieldsCannotForgeTheEntry)
{
    MailServers servers(kPassword);
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    // One current date for all six messages, so none of them is passed over for age.
    const QString date = QDateTime::currentDateTime().toString(Qt::RFC2822Date);
    // Builds one mailbox entry; the extra headers are what mark it as automatic, bulk, list or
    // ordinary mail.
    const auto mail = [&](const char *from, const char *subject, const char *id, QJsonObject headers) {
        return QJsonObject{
            {"from", from}, {"subject", subject}, {"date", date}, {"id", id}, {"headers", headers}};
    };
    servers.put({
        mail("away@example.jp", "005123045", "vacation", {{"Auto-Submitted", "auto-replied"}}),
        mail("spam@example.jp", "hello", "bulk", {{"Precedence", "bulk"}}),
        mail("news@example.jp", "hello", "list", {{"List-Id", "<news.example.jp>"}}),
        mail("MAILER-DAEMON@example.jp", "Undelivered", "bounce", {}),
        // "005" TAB "From: other@x.jp" TAB "Date: ...", encoded so that it decodes with TABs.
        mail("taro@example.jp", "=?utf-8?B?MDA1CUZyb206IG90aGVyQHguanAJRGF0ZTogMjAwMC8wMS8wMQ==?=", "forged",
             {}),
        mail("hanako@example.jp", "005123045", "plain", {{"Auto-Submitted", "no"}}),
    });
    // LIST gives a QStringList with one entry per message, or a QString holding the error.
    const auto listed = RcvMail(server(servers.pop3Port()), kAccount, kPassword, "LIST", "");
    ASSERT_TRUE(std::holds_alternative<QStringList>(listed));
    const QStringList entries = std::get<QStringList>(listed);
    ASSERT_EQ(entries.size(), 6);
    int withSender = 0;
    for (const QString &entry : entries) {
        withSender += entry.contains("From: ") ? 1 : 0;
        // An answerable entry is Subject, From and Date, two TABs; a withheld sender leaves
        // Subject and Date, one TAB. The TABs decoded from the forged subject must not add fields,
        // so that entry still has exactly two.
        EXPECT_EQ(entry.count(u'\t'), entry.contains("From: ") ? 2 : 1) << entry.toStdString();
        EXPECT_FALSE(entry.contains("other@x.jp\t")) << entry.toStdString();
    }
    EXPECT_EQ(withSender, 2); // the forged subject's mail and the plain one: only they may be answered
}

TEST_F(MailExchangeTest, JapaneseMailGoesOutAndIsListedAndDeleted)
{
    MailServers servers(kPassword);
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    // The login is user TAB account:password; here the user and the account are the same address.
    const QString login = kAccount + "\t" + kAccount + ":" + kPassword;
    const QString body = "まもなく順番です。\r\n" + kClosing;
    // A subject long enough to take more than one encoded word.
    const QString subject = "012番の方へお知らせ　さくら歯科クリニック駅前本院からの順番のご案内です";
    // The blind copy goes to the shop's own account, whose box the POP3 server serves.
    EXPECT_EQ(SendMail(server(servers.smtpPort()), "taro@example.jp\tbcc\t" + kAccount, login, subject, body,
                       "", "さくら歯科"),
              "");
    // One stored message carries both recipients, the visible one and the blind copy.
    const QJsonArray delivered = servers.messages();
    ASSERT_EQ(delivered.size(), 1);
    const QJsonObject mail = delivered[0].toObject();
    EXPECT_TRUE(mail["to"].toString().contains("taro@example.jp"));
    EXPECT_TRUE(mail["to"].toString().contains(kAccount)); // the blind copy went out too
    EXPECT_EQ(mail["subject"].toString(), subject);
    // Japanese mail software expects ISO-2022-JP in the B form, each word on its own.
    const QStringList words = mail["subject_raw"].toString().split(QRegularExpression("\\s+"));
    EXPECT_GE(words.size(), 2);
    for (const QString &word : words) {
        EXPECT_TRUE(word.startsWith("=?ISO-2022-JP?B?") && word.endsWith("?=")) << word.toStdString();
        // 75 characters is the RFC 2047 limit for one encoded word.
        EXPECT_LE(word.size(), 75);
    }
    // The display name is the last argument given to SendMail.
    EXPECT_EQ(mail["from"].toString(), "さくら歯科 <shop@zorvmail.test>");
    EXPECT_EQ(mail["charset"].toString(), "utf-8"); // the half-width "｡" is not in ISO-2022-JP
    EXPECT_EQ(mail["body"].toString().replace("\r\n", "\n"), QString(body).replace("\r\n", "\n"));

    // A wrong password is refused with a text the callers recognise.
    const QString refused = SendMail(server(servers.smtpPort()), "taro@example.jp",
                                     kAccount + "\t" + kAccount + ":wrong", "x", "y", "");
    // Either spelling passes, since callers only look for "-err" or "error" in lower case.
    EXPECT_TRUE(refused.toLower().contains("-err") || refused.toLower().contains("error"))
        << refused.toStdString();
    // A recipient the server refuses: its reason is kept, and it is a refusal, not a
    // connection failure.
    const QString unknown = SendMail(server(servers.smtpPort()), "nobody@refused.test", login, "x", "y", "");
    // The "refused: " prefix sets the recipient's refusal apart from a failed connection, and the
    // server's 550 reply is kept in it.
    EXPECT_TRUE(unknown.startsWith("refused: ")) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains("550")) << unknown.toStdString();
    // A server without STARTTLS where TLS is required (any server of another computer):
    // no login in clear, and the reason is named.
    const QString clear =
        SendMail(server(servers.smtpPort()) + "\ttls", "taro@example.jp", login, "x", "y", "");
    EXPECT_TRUE(clear.startsWith("-ERR login refused: the server offers no TLS")) << clear.toStdString();
    // POP3 behaves the same way: the box is not opened without TLS.
    const auto clearBox = RcvMail(server(servers.pop3Port()) + "\ttls", kAccount, kPassword, "LIST", "");
    ASSERT_TRUE(std::holds_alternative<QString>(clearBox));
    EXPECT_TRUE(std::get<QString>(clearBox).startsWith("-ERR login refused: the server offers no TLS"))
        << std::get<QString>(clearBox).toStdString();

    const auto listed = RcvMail(server(servers.pop3Port()), kAccount, kPassword, "LIST", "");
    ASSERT_TRUE(std::holds_alternative<QStringList>(listed));
    const QStringList entries = std::get<QStringList>(listed);
    ASSERT_EQ(entries.size(), 1);
    // The date field is yyyy/MM/dd of the day sent, so this check holds only when the mail is
    // listed on that day.
    EXPECT_TRUE(entries[0].startsWith("Subject: " + subject + "\tFrom: shop@zorvmail.test\tDate: " +
                                      QDate::currentDate().toString("yyyy/MM/dd")))
        << entries[0].toStdString();
    // DELE answers a plain "+OK" string; the LIST after it returns an empty list, not an error.
    EXPECT_EQ(std::get<QString>(RcvMail(server(servers.pop3Port()), kAccount, kPassword, "DELE 1", "")),
              "+OK");
    EXPECT_TRUE(std::get<QStringList>(RcvMail(server(servers.pop3Port()), kAccount, kPassword, "LIST", ""))
                    .isEmpty());

    // A wrong password comes back as the QString variant carrying the server's "-ERR".
    const auto wrongLogin = RcvMail(server(servers.pop3Port()), kAccount, "wrong", "LIST", "");
    ASSERT_TRUE(std::holds_alternative<QString>(wrongLogin));
    EXPECT_TRUE(std::get<QString>(wrongLogin).toLower().contains("-err"));
    const QString nobody = std::get<QString>(RcvMail("127.0.0.1\t9", kAccount, kPassword, "LIST", ""));
    EXPECT_TRUE(nobody.contains("cant connect server")) << nobody.toStdString();
}

// Runs the installed notifier program against the test servers, with a settings file and a day
// list written fresh by each test.
class NotifierRunTest : public MailExchangeTest
{
protected:
    void SetUp() override
    {
        MailExchangeTest::SetUp();
        if (IsSkipped())
            return;
        // The notifier writes into temp and Log of the installation, so both exist before any run.
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("Log");
        // The installation's server table, in CRLF lines of code and host.
        WriteBytes(folder.filePath("hkserver.ini"),
                   "0001 127.0.0.1\r\n0002 127.0.0.1\r\n0003 zorvmail.test\r\n");
        // yyMMdd names the day list temp/<today>.tmp and the day log, and is written as TODAY.
        today = QDate::currentDate().toString("yyMMdd");
    }
    // Overwrites the whole settings file in CRLF lines, Japanese values in Shift-JIS through
    // Sjis() and key names as the notifier reads them. SLOCK, M_CONCT and W_CONCT start at 1, so a
    // test can see whether a run clears them.
    void configure(int smtpPort, int pop3Port, const QString &userCode = "ABC123456")
    {
        WriteBytes(
            settings,
            "[USER INFOMATION]\r\nTODAY=" + today.toLatin1() +
                "\r\nSLOCK=1\r\nM_CONCT=1\r\nW_CONCT=1\r\n[MAIL INFOMATION]\r\nUSER ID=shop\r\nUSER CODE=" +
                userCode.toLatin1() + "\r\nDOMAIN=zorvmail.test\r\nPORT SMPT=" +
                QByteArray::number(smtpPort) + "\r\nPORT POP3=" + QByteArray::number(pop3Port) +
                "\r\nMSSG 1=" + Sjis("ご登録ありがとうございます。") +
                "\r\nMSSG 3=" + Sjis("まもなく順番です。") +
                "\r\n[RUDODO1 INFOMATION]\r\nUSER NAME=" + Sjis("さくら歯科") + "\r\n");
    }
    // Runs the notifier as a program (no display: unattended); answers whether it ended in time.
    bool runNotifier(const QStringList &arguments, int milliseconds = 60000)
    {
        // A new process per run; ProgramEnvironment() gives it no display, so it runs unattended.
        QProcess notifier;
        notifier.setProcessEnvironment(ProgramEnvironment());
        notifier.start(folder.filePath("notifier"), arguments);
        const bool ended = notifier.waitForFinished(milliseconds);
        // A run past its bound is killed, and the second wait reaps it before exitCode is read.
        if (!ended)
            notifier.kill();
        notifier.waitForFinished(5000);
        // After a kill this is not the notifier's own code, which is why callers check the
        // returned flag first.
        exitCode = notifier.exitCode();
        return ended;
    }
    // Reads one key back from the file the notifier rewrote.
    QString setting(const char *section, const char *key) { return ReadSetting(section, key, settings); }

    TestInstallationFolder folder;
    // Members are initialised in declaration order, so folder already exists when its path is
    // taken here.
    QString settings = SettingsPathOf(folder.path());
    QString today;
    int exitCode = -1; // of the last runNotifier()
};

// The day list, the mailbox and sender.tmp are prepared together; one -JRV run must register,
// refuse, answer and notify, then clear the status keys.
TEST_F(NotifierRunTest, RegistrationsAndApproachNotices)
{
    MailServers servers(kPassword);
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    configure(servers.smtpPort(), servers.pop3Port());
    const QString list = folder.filePath("temp/" + today + ".tmp");
    // Four empty fields after the time mark a record not yet called; 006 carries call times and
    // "済" there instead.
    const QByteArray notCalled = "\t\t\t\t";
    // Records are TAB-separated and CRLF-ended; the last line is no record and must come back
    // unchanged at the end of the file.
    WriteBytes(list, "005\t12:30:45" + notCalled + "\t\t\t\t\t\r\n" + "006\t12:31:00\t12:40:00\t1\t" +
                         Sjis("済") + "\t\t\t\t\t12:45:00\t\r\n" + "007\t12:32:00" + notCalled +
                         "\t\t\t912345\t\t\r\n" + "008\t08:00:00" + notCalled + "\t2\t\t\t\t\r\n" +
                         "009\t09:00:00" + notCalled + "\t\t\t\t\t\r\n" + "a line that is no record\r\n");
    const QDateTime now = QDateTime::currentDateTime();
    // date(n) is now minus n days: 0 and 1 are registered, 3 is too old to get any answer.
    const auto date = [&](int daysAgo) { return now.addDays(-daysAgo).toString(Qt::RFC2822Date); };
    // Each subject is a record number followed by its time without colons, e.g. "005123045" for
    // 005 at 12:30:45; "007 912345" carries the 007 record's field 912345 instead.
    servers.put({
        QJsonObject{
            {"from", "taro@example.jp"}, {"subject", "005123045"}, {"date", date(0)}, {"id", "today"}},
        QJsonObject{
            {"from", "hanako@example.jp"}, {"subject", "006123100"}, {"date", date(0)}, {"id", "done"}},
        QJsonObject{
            {"from", "jiro@example.jp"}, {"subject", "007 912345"}, {"date", date(1)}, {"id", "yesterday"}},
        QJsonObject{{"from", "old@example.jp"}, {"subject", "005123045"}, {"date", date(3)}, {"id", "old"}},
        QJsonObject{
            {"from", "test@example.jp"}, {"subject", "ZORVSYSTEM"}, {"date", date(0)}, {"id", "test"}},
        QJsonObject{{"from", "x@example.jp"}, {"subject", "hello"}, {"date", date(0)}, {"id", "bad"}},
        QJsonObject{
            {"from", "\"a b\"@example.jp"}, {"subject", "009090000"}, {"date", date(0)}, {"id", "quoted"}},
    });
    WriteBytes(folder.filePath("sender.tmp"), "08:00:00008hanako@example.jp\r\n09:00:00009jiro@example.jp\r\n"
                                              "08:00:00008evil@x.jp\tBcc: spy@x.jp\r\nshort@x.jp\r\n");

    ASSERT_TRUE(runNotifier({"-JRV"}));

    const QByteArray after = ReadBytes(list);
    // The sender's address fills the empty field after the four call fields; the number of TABs
    // stays the same.
    EXPECT_TRUE(after.contains("005\t12:30:45\t\t\t\ttaro@example.jp\t\t\t\t\t\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("007\t12:32:00\t\t\t\tjiro@example.jp\t\t\t912345\t\t\r\n"));
    // 006 is already done, so its line is untouched and its sender gets the refusal mail instead.
    EXPECT_TRUE(after.contains("006\t12:31:00\t12:40:00\t1\t" + Sjis("済") + "\t\t\t\t\t12:45:00\t\r\n"));
    // The field after the address counts approach notices: 008 goes from 2 to 3, 009 from empty to
    // 1, and no address is written for either.
    EXPECT_TRUE(after.contains("008\t08:00:00\t\t\t\t\t3\t\t\t\t\r\n"));
    EXPECT_TRUE(after.contains("009\t09:00:00\t\t\t\t\t1\t\t\t\t\r\n"));
    EXPECT_TRUE(after.endsWith("a line that is no record\r\n"));

    const QJsonArray mailbox = servers.messages();
    for (const QJsonValue &message : mailbox) // every registration mail was handled and deleted
        EXPECT_FALSE(message.toObject()["id"].toString().contains("@test>"))
            << message.toObject()["id"].toString().toStdString();
    const QString closing = "\n" + kClosing;
    // Six mails in all: one each to taro and x@, two to jiro (registration of 007 and the notice
    // for 009) and two to hanako (refusal for 006 and the notice for 008).
    EXPECT_EQ(mailsTo(mailbox, "taro@example.jp"),
              (QMap<QString, QString>{{"005番の方へ", "ご登録ありがとうございます。" + closing}}));
    EXPECT_EQ(mailsTo(mailbox, "jiro@example.jp"),
              (QMap<QString, QString>{{"007番の方へ", "ご登録ありがとうございます。" + closing},
                                      {"009番の方へお知らせ", "まもなく順番です。" + closing}}));
    EXPECT_EQ(
        mailsTo(mailbox, "hanako@example.jp"),
        (QMap<QString, QString>{{"お知らせ", "大変申し訳ありませんがメール登録できませんでした。" + closing},
                                {"008番の方へお知らせ", "まもなく順番です。" + closing}}));
    EXPECT_EQ(mailsTo(mailbox, "x@example.jp").keys(), QStringList{"お知らせ"});
    // "example.jp\"" catches the quoted sender; old@ is too old, test@ sent the ZORVSYSTEM mail,
    // and evil@ and spy@ come from the forged sender.tmp line.
    for (const char *nobody : {"old@example.jp", "test@example.jp", "example.jp\"", "evil@x.jp", "spy@x.jp"})
        EXPECT_TRUE(mailsTo(mailbox, nobody).isEmpty()) << nobody;
    EXPECT_EQ(mailbox.size(), 6);
    for (const QJsonValue &message : mailbox) // the shop's name as the sender's display name
        EXPECT_EQ(message.toObject()["from"].toString(), "さくら歯科 <shop@zorvmail.test>");
    // sender.tmp is removed once every line in it has been handled.
    EXPECT_FALSE(QFile::exists(folder.filePath("sender.tmp")));
    EXPECT_EQ(setting("USER INFOMATION", "SLOCK"), "0");
    EXPECT_EQ(setting("USER INFOMATION", "M_CONCT"), "0");
    EXPECT_EQ(exitCode, 0); // every deletion and mail went through
}

// A POP3 server holding one registration mail that answers every command but the QUIT
// that ends a session with DELE: there it drops the connection, as a line cut between the
// two would. The message then stays in a real box.
class QuitDroppingPop3
{
public:
    // A zeroed port lets the kernel pick a free one, read back through getsockname; the thread
    // starts only once m_port is set.
    explicit QuitDroppingPop3(QByteArray headers) : m_headers(std::move(headers))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // shutdown wakes the blocked accept, which then fails and ends serve(), so join returns.
    ~QuitDroppingPop3()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port() const { return m_port; }
    // Read from the test thread while the serving thread counts, which is why m_deletions is
    // atomic.
    int deletionsAsked() const { return m_deletions; }

private:
    void serve()
    {
        // Serves one connection at a time until the listening socket is closed.
        for (;;) {
            const int connection = ::accept(m_socket, nullptr, nullptr);
            if (connection < 0)
                return;
            talk(connection);
            ::close(connection);
        }
    }
    void talk(int connection)
    {
        const auto say = [&](const QByteArray &text) {
            ::send(connection, text.constData(), text.size(), 0);
        };
        say("+OK ready\r\n");
        bool deleted = false;
        QByteArray pending;
        char buffer[512];
        // Commands may arrive in pieces; pending keeps the bytes after the last CRLF until the
        // rest comes.
        for (;;) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            pending.append(buffer, got);
            qsizetype end;
            while ((end = pending.indexOf("\r\n")) >= 0) {
                // Uppercasing makes "quit" and "QUIT" alike; arguments such as "DELE 1" are
                // compared in upper case too.
                const QByteArray command = pending.left(end).toUpper();
                pending.remove(0, end + 2);
                // Advertises USER and TOP, so the client logs in with USER/PASS and reads headers
                // with TOP.
                if (command == "CAPA")
                    say("+OK\r\nUSER\r\nTOP\r\n.\r\n");
                else if (command.startsWith("USER") || command.startsWith("PASS"))
                    say("+OK\r\n");
                else if (command == "LIST")
                    say("+OK 1 message\r\n1 200\r\n.\r\n");
                else if (command.startsWith("TOP 1"))
                    say("+OK\r\n" + m_headers + "\r\n.\r\n");
                else if (command == "DELE 1") {
                    deleted = true;
                    ++m_deletions;
                    say("+OK marked\r\n");
                } else if (command == "QUIT") {
                    // A POP3 server applies deletions only when it answers QUIT, so closing
                    // silently after a DELE leaves the client unable to tell whether the deletion
                    // took.
                    if (!deleted)
                        say("+OK bye\r\n");
                    return;
                } else
                    say("-ERR unknown\r\n");
            }
        }
    }

    QByteArray m_headers;
    int m_socket = -1;
    int m_port = 0;
    // Counts over all connections, so each session that reaches DELE adds one.
    std::atomic<int> m_deletions = 0;
    std::thread m_thread;
};

TEST_F(NotifierRunTest, AMailCountsOnlyOnceItsDeletionIsConfirmed)
{
    MailServers servers(kPassword); // for the answer that must not go out
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    QuitDroppingPop3 pop3("From: taro@example.jp\r\nSubject: 005123045\r\nDate: " + date + "\r\n");
    configure(servers.smtpPort(), pop3.port());
    const QString list = folder.filePath("temp/" + today + ".tmp");
    // A record still waiting, its address field empty.
    const QByteArray waiting = "005\t12:30:45\t\t\t\t\t\t\t\t\t\r\n";
    WriteBytes(list, waiting);
    ASSERT_TRUE(runNotifier({"-JRV"}));
    // At least one, since each session that reaches DELE adds one.
    EXPECT_GE(pop3.deletionsAsked(), 1);
    // The message is still in the box: it is registered and answered next run, not now.
    EXPECT_EQ(ReadBytes(list), waiting);
    EXPECT_TRUE(mailsTo(servers.messages(), "taro@example.jp").isEmpty());
    // M_CONCT stays at the 1 written by configure(), instead of being cleared as after a full
    // success.
    EXPECT_EQ(setting("USER INFOMATION", "M_CONCT"), "1");
    EXPECT_TRUE(ReadBytes(folder.filePath("Log/" + today + ".log")).contains("deletion was not confirmed"));
    EXPECT_EQ(exitCode, 2); // a job failed
}

// Both cases start fresh servers on each pass; in the down case they are left unused and both mail
// ports point at port 9.
TEST_F(NotifierRunTest, ServersDownOrLoginRefused)
{
    struct Case
    {
        const char *name;
        bool serversUp;
        const char *userCode;
    };
    for (const Case c :
         {Case{"servers down", false, "ABC123456"}, Case{"login refused", true, "ABC999999"}}) {
        MailServers servers(kPassword);
        ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
        const int smtp = c.serversUp ? servers.smtpPort() : 9;
        const int pop3 = c.serversUp ? servers.pop3Port() : 9;
        // "ABC999999" gives a password the POP3 server refuses.
        configure(smtp, pop3, c.userCode);
        WriteBytes(folder.filePath("temp/" + today + ".tmp"), "008\t08:00:00\t\t\t\t\t\t\t\t\t\r\n");
        WriteBytes(folder.filePath("sender.tmp"), "08:00:00008hanako@example.jp\r\n");
        ASSERT_TRUE(runNotifier({"-JRV"})) << c.name;
        EXPECT_EQ(setting("USER INFOMATION", "M_CONCT"), "1") << c.name;
        EXPECT_TRUE(QFile::exists(folder.filePath("sender.tmp"))) << c.name; // approach notices skipped
        EXPECT_EQ(setting("USER INFOMATION", "SLOCK"), "0") << c.name;
        // Either failure is logged under "RCV:", the receiving job, before the approach notices
        // are reached.
        EXPECT_TRUE(ReadBytes(folder.filePath("Log/" + today + ".log")).contains("RCV:")) << c.name;
    }
}

TEST_F(NotifierRunTest, MailTestPassesAndFails)
{
    MailServers servers(kPassword);
    ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
    for (const bool good : {true, false}) {
        configure(servers.smtpPort(), servers.pop3Port(), good ? "ABC123456" : "ABC999999");
        // DOMAIN is cleared first, so the result shows whether a passing connection test writes it
        // back.
        WriteSetting("MAIL INFOMATION", "DOMAIN", "", settings);
        // A customer mail is put on each pass; the passing test must leave the box empty.
        servers.put({QJsonObject{{"from", "taro@example.jp"},
                                 {"subject", "005123045"},
                                 {"date", QDateTime::currentDateTime().toString(Qt::RFC2822Date)},
                                 {"id", "customer"}}});
        // Records every box shown; their titles and the last text are compared below.
        ScriptedPrompt prompt;
        NotifierContext context;
        context.installationFolder = folder.path();
        context.servers = LoadServerSettings(folder.path());
        context.mail = MailLibraryService();
        context.prompt = &prompt;
        context.now = [] { return QDateTime::currentDateTime(); };
        context.waiter = LockWaiter::eventLoop();
        // pause does nothing, so waits inside the connection test take no time.
        context.pause = [](int) {};
        // Runs in this process with the real mail library rather than through the installed
        // program.
        EXPECT_EQ(RunMailConnectionTest(context), good);
        QStringList titles;
        for (const auto &message : prompt.shown())
            titles << message.title;
        if (good) {
            EXPECT_EQ(titles,
                      (QStringList{"接続確認", "接続テスト", "接続テスト", "接続テスト", "接続テスト"}));
            EXPECT_EQ(prompt.shown().last().text, "接続テストが完了しました。　　");
            EXPECT_EQ(setting("MAIL INFOMATION", "DOMAIN"), "zorvmail.test");
            EXPECT_TRUE(servers.messages().isEmpty()); // the test empties the mailbox
        } else {
            EXPECT_EQ(titles, (QStringList{"接続確認", "接続テスト", "エラー"}));
            EXPECT_EQ(setting("MAIL INFOMATION", "DOMAIN"), "");
        }
    }
    // Cancel on the first box: nothing is sent.
    ScriptedPrompt cancel;
    cancel.queueAnswer(MessagePrompt::Answer::Cancel);
    NotifierContext context;
    context.installationFolder = folder.path();
    context.servers = LoadServerSettings(folder.path());
    context.prompt = &cancel;
    EXPECT_FALSE(RunMailConnectionTest(context));
    EXPECT_EQ(cancel.shown().size(), 1);
}

TEST_F(NotifierRunTest, ASignalEndsAJobAgainstASilentServerAndKeepsWhatWasNotSent)
{
    // A server that takes the connection and never says a word: without the signal the
    // exchange would wait for its 60 s bound, and the lines after it for theirs.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);
    std::atomic<bool> connected = false;
    std::thread accepting([&] {
        const int connection = ::accept(silent, nullptr, nullptr);
        connected = connection >= 0;
        while (connection >= 0 && ::recv(connection, nullptr, 0, 0) > 0) {
        }
    });
    // Both SMTP and POP3 point at the silent port.
    configure(port, port);
    WriteSetting("USER INFOMATION", "M_CONCT", "0", settings);
    // Two approach notices that must still be in sender.tmp after the interrupted run.
    const QByteArray lines = "08:00:00008hanako@example.jp\r\n09:00:00009jiro@example.jp\r\n";
    WriteBytes(folder.filePath("sender.tmp"), lines);

    QProcess notifier;
    notifier.setProcessEnvironment(ProgramEnvironment());
    notifier.start(folder.filePath("notifier"), {"-JRV"});
    ASSERT_TRUE(notifier.waitForStarted(5000));
    // SIGTERM is sent only once the notifier has connected, so it lands in the middle of the
    // exchange.
    ASSERT_TRUE(WaitUntil([&] { return connected.load(); }, 20000));
    ::kill(pid_t(notifier.processId()), SIGTERM);
    QElapsedTimer ended;
    ended.start();
    const bool finished = notifier.waitForFinished(20000);
    // Reports how long the notifier took to end, for reading in the test output.
    std::printf("notifier ended %lld ms after SIGTERM\n", ended.elapsed());
    EXPECT_TRUE(finished);             // well before the exchange's own bound of 60 s
    EXPECT_EQ(notifier.exitCode(), 4); // interrupted
    EXPECT_EQ(setting("USER INFOMATION", "SLOCK"), "0");
    EXPECT_EQ(ReadBytes(folder.filePath("sender.tmp")), lines); // nothing was sent: kept for the next run
    ::shutdown(silent, SHUT_RDWR);
    ::close(silent);
    notifier.kill();
    notifier.waitForFinished(5000);
    accepting.join();
}

TEST_F(NotifierRunTest, RunModesAlwaysEnd)
{
    // Port 9 on both, so no job reaches a server.
    configure(9, 9);
    // No switch: ends at once; the status keys are reset.
    ASSERT_TRUE(runNotifier({}, 10000));
    for (const char *key : {"SLOCK", "M_CONCT", "W_CONCT"})
        EXPECT_EQ(setting("USER INFOMATION", key), "0") << key;
    // Missing credentials: no traffic, no box, the run ends, and the day log says why.
    WriteSetting("MAIL INFOMATION", "USER CODE", "", settings);
    ASSERT_TRUE(runNotifier({"-JSD"}, 10000));
    EXPECT_TRUE(fromCp932(ReadBytes(folder.filePath("Log/" + today + ".log")))
                    .contains(QStringLiteral("メールサービスが設定されていません")));
    // A second copy touches nothing, not even the lock of the running one.
    WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
    {
        // The test holds the notifier's single-instance lock, so the run below acts as a second
        // copy.
        SingleInstance running(folder.path(), "notifier");
        ASSERT_TRUE(running.isFirst());
        ASSERT_TRUE(runNotifier({"-JFTP"}, 10000));
        EXPECT_EQ(setting("USER INFOMATION", "SLOCK"), "1");
    }
    // Both -JSD and -JFTP with the mail credentials: the web job runs and ends.
    configure(9, 9);
    WriteSetting("USER INFOMATION", "SLOCK", "1", settings);
    // Both switches in one run, now with the mail credentials written back by configure().
    ASSERT_TRUE(runNotifier({"-JSD", "-JFTP"}, 10000));
    EXPECT_EQ(setting("USER INFOMATION", "SLOCK"), "0");
}

} // namespace
