// Approach notices as a shop's customers get them: a real station (offscreen) starts
// turnwatch, turnwatch starts the notifier, the mails go through a real SMTP server
// (aiosmtpd) and registrations come from a real POP3 box (dovecot).
#include "MailServers.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kPassword = QStringLiteral("Zv123456"); // prefix of other hosts + last six of the code

class ApproachMailTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists("/usr/sbin/dovecot"))
            GTEST_SKIP() << "dovecot is missing: run through scripts/test.sh";
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        ASSERT_TRUE(servers.isRunning()) << servers.error().toStdString();
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("Log");
        WriteBytes(folder.filePath("hkserver.ini"),
                   "0001 127.0.0.1\r\n0002 127.0.0.1\r\n0003 zorvmail.test\r\n");
    }
    void TearDown() override
    {
        station.terminate();
        station.waitForFinished(kHungTestMs);
    }
    void startStation(const QByteArray &mailAuto, const QByteArray &tickets)
    {
        WriteBytes(SettingsPathOf(folder.path()),
                   "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n"
                   "[DISPLAY INFOMATION]\r\nTALK SELECT=0\r\n[MAIL INFOMATION]\r\nUSER ID=shop\r\n"
                   "USER CODE=ABC123456\r\nDOMAIN=zorvmail.test\r\nMAIL SENDER=2\r\nMAIL AUTO=" +
                       mailAuto + "\r\nPORT SMPT=" + QByteArray::number(servers.smtpPort()) +
                       "\r\nPORT POP3=" + QByteArray::number(servers.pop3Port()) +
                       "\r\nMSSG 1=" + Sjis("ご登録ありがとうございます。") +
                       "\r\nMSSG 3=" + Sjis("まもなく順番です。") + "\r\n[TURNWATCH]\r\nPERIOD=10\r\n");
        WriteBytes(list, tickets);
        station.setProcessEnvironment(ProgramEnvironment());
        // Nobody reads what it says: a full pipe would stop it.
        station.setStandardOutputFile(QProcess::nullDevice());
        station.setStandardErrorFile(QProcess::nullDevice());
        station.start(folder.filePath("callboard"), {});
        ASSERT_TRUE(station.waitForStarted(5000));
        // Up once its display is open: codes handed over before would be cleared as left over.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return HasBit(NumericValue(ReadSetting(Key::User::Form, SettingsPathOf(folder.path()))),
                              FormBit::Display);
            },
            kHungTestMs));
    }
    // Hands a code to the station as the keypad does, and waits until it is applied.
    void code(const char *text)
    {
        WriteBytes(folder.filePath("hkcode.tmp"), QByteArray(text) + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(folder.filePath("hkcode.tmp")); }, kHungTestMs))
            << text;
    }
    // The approach mails each address has received.
    QMap<QString, int> approachMails()
    {
        QMap<QString, int> count;
        for (const QJsonValue &value : servers.messages()) {
            const QJsonObject message = value.toObject();
            if (message["subject"].toString().endsWith("番の方へお知らせ"))
                ++count[message["to"].toString()];
        }
        return count;
    }
    QString field(int row, ListRecord::Field field)
    {
        return ReadListRecords(list).value(row).trimmed(field);
    }

    TestInstallationFolder folder;
    MailServers servers{kPassword};
    QString list = folder.filePath("temp/" + QDate::currentDate().toString("yyMMdd") + ".tmp");
    QProcess station;
};

QByteArray ticket(int number, const char *address = "")
{
    return QStringLiteral("%1").arg(number, 3, 10, QChar('0')).toLatin1() + "\t09:0" +
           QByteArray::number(number) + ":00\t\t\t\t" + address + "\t\t\t" + (number == 3 ? "912345" : "") +
           "\t\t\r\n";
}

// "MAIL AUTO" 1, "MAIL SENDER" 2: each addressed customer gets one mail, when at most two
// waiting tickets are ahead of or at them.
TEST_F(ApproachMailTest, TheNextTwoWaitingAreToldOnceEach)
{
    startStation("1", ticket(1) + ticket(2, "b@example.jp") + ticket(3) + ticket(4, "d@example.jp") +
                          ticket(5) + ticket(6, "f@example.jp"));
    // 001 and 002 are the next two: 002's customer is told.
    ASSERT_TRUE(WaitUntil([&] { return approachMails().value("b@example.jp") == 1; }, kHungTestMs * 2));
    EXPECT_EQ(field(1, ListRecord::NoticeCount), "1");
    code("A0001736565B"); // 001 called: 002 and 003 are next
    code("A0002836565B"); // 002 done: 003 and 004
    ASSERT_TRUE(WaitUntil([&] { return approachMails().value("d@example.jp") == 1; }, kHungTestMs * 2));
    EXPECT_EQ(approachMails().value("f@example.jp"), 0);
    code("A0003836565B"); // 003 done: 004 and 005
    code("A0004836565B"); // 004 done: 005 and 006
    ASSERT_TRUE(WaitUntil([&] { return approachMails().value("f@example.jp") == 1; }, kHungTestMs * 2));
    // Some passes and intake runs later, still one each.
    const QString journal = folder.filePath("turnwatch.jnl");
    const int linesNow = ReadBytes(journal).count('\n');
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(journal).count('\n') >= linesNow + 4; }, kHungTestMs * 2));
    EXPECT_EQ(approachMails(),
              (QMap<QString, int>{{"b@example.jp", 1}, {"d@example.jp", 1}, {"f@example.jp", 1}}));
    for (int row : {1, 3, 5})
        EXPECT_EQ(field(row, ListRecord::NoticeCount), "1") << row;
}

// "MAIL AUTO" 0: a customer is told when their own number is called. A registration mail
// is taken in within the period, answered, and its ticket told when called.
TEST_F(ApproachMailTest, TheCalledAreToldAndRegistrationsAreTakenIn)
{
    startStation("0", ticket(1, "a@example.jp") + ticket(2, "b@example.jp") + ticket(3));
    code("A0002736565B"); // 002 called
    ASSERT_TRUE(WaitUntil([&] { return approachMails().value("b@example.jp") == 1; }, kHungTestMs * 2));
    EXPECT_EQ(approachMails().value("a@example.jp"), 0);

    servers.put({QJsonObject{{"from", "taro@example.jp"},
                             {"subject", "003912345"},
                             {"date", QDateTime::currentDateTime().toString(Qt::RFC2822Date)},
                             {"id", "signup"}}});
    ASSERT_TRUE(WaitUntil([&] { return field(2, ListRecord::MailAddress) == "taro@example.jp"; }, 90000));
    bool accepted = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const QJsonValue &value : servers.messages())
                accepted |= value.toObject()["subject"].toString() == "003番の方へ" &&
                            value.toObject()["to"].toString().contains("taro@example.jp");
            return accepted;
        },
        kHungTestMs));
    code("A0003736565B"); // 003 called
    ASSERT_TRUE(WaitUntil([&] { return approachMails().value("taro@example.jp") == 1; }, kHungTestMs * 2));
}

// turnwatch ends within moments of the station, and on a signal.
TEST_F(ApproachMailTest, TurnwatchEndsWithTheStationAndOnASignal)
{
    startStation("1", ticket(1));
    QProcess finder;
    const auto turnwatchRunning = [&] {
        finder.start("pgrep", {"-f", "^" + folder.filePath("turnwatch")});
        finder.waitForFinished(5000);
        return !finder.readAllStandardOutput().trimmed().isEmpty();
    };
    ASSERT_TRUE(WaitUntil(turnwatchRunning, kHungTestMs));
    station.terminate();
    ASSERT_TRUE(station.waitForFinished(kHungTestMs));
    EXPECT_TRUE(WaitUntil([&] { return !turnwatchRunning(); }, 5000 + 2000));

    startStation("1", ticket(1));
    ASSERT_TRUE(WaitUntil(turnwatchRunning, kHungTestMs));
    finder.start("pgrep", {"-f", "^" + folder.filePath("turnwatch")});
    finder.waitForFinished(5000);
    const qint64 pid = finder.readAllStandardOutput().trimmed().split('\n').value(0).toLongLong();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return !turnwatchRunning(); }, kHungTestMs));
}

} // namespace
