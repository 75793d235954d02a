// Issuing tickets into the day list: numbers, records, the day key, unusable settings, and
// issuers running at once beside the station.
#include "TicketIssue.h"
#include "ProcessSignals.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "TicketLayout.h"
#include "TicketNumbering.h"
#include "TicketerSettings.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"
#include "diagnostics/FaultPoint.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

// This fixed instant is the default issue time; its 09:15:02 reappears in the expected records and
// as 091502 in the barcode.
const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 15, 2));

// Each test starts from a folder whose day key is 261213, matching kNow, with numbering from 1 and
// the first-of-day reset on.
class TicketIssueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(folder.path()).mkpath("temp");
        settings(
            "[USER INFOMATION]\r\nTODAY=261213\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\nFIRST CLEA=1\r\n");
    }
    void settings(const char *utf8) { WriteBytes(folder.filePath("rudodo.ini"), Sjis(utf8)); }
    void set(const SettingKey &key, const QString &value)
    {
        ASSERT_TRUE(WriteSetting(key, value, SettingsPathOf(folder.path())));
    }
    QString read(const SettingKey &key) { return Settings(SettingsPathOf(folder.path())).text(key); }
    // Random codes come from `codes` in order, and 4242 is used once the list is empty. The
    // expectations show a drawn 17 becoming ticket code "900017".
    IssueOutcome issue(const QDateTime &now = kNow)
    {
        return IssueTicket(folder.path(), now,
                           [this] { return codes.isEmpty() ? 4242u : codes.takeFirst(); });
    }
    QByteArray list() { return ReadBytes(folder.filePath("temp/261213.tmp")); }

    QTemporaryDir folder;
    QList<quint32> codes;
};

TEST(TicketNumberingTest, NextNumber)
{
    struct Case
    {
        int last;
        bool firstOfDay;
        NumberingRule rule;
        int next;
    };
    // Numbers stay within 1 to 999. After 999, or from a last number outside that range such as 0
    // or 1000, numbering goes back to FIRST NO whether or not it is a new day.
    const Case cases[] = {
        {41, false, {5, true}, 42},  // the day goes on
        {41, true, {5, true}, 5},    // a new day starts again at "FIRST NO"
        {41, true, {5, false}, 42},  // ... unless "FIRST CLEA" is off
        {999, false, {1, false}, 1}, // after 999 comes 1
        {0, false, {7, false}, 7},   // nothing issued yet
        {1000, false, {7, false}, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextTicketNumber(c.last, c.firstOfDay, c.rule), c.next) << c.last << ' ' << c.firstOfDay;
}

TEST_F(TicketIssueTest, RecordsGoInAsTheTicketMachineWritesThem)
{
    WriteBytes(folder.filePath("temp/261213.tmp"),
               "001\t08:59:00\t09:00:00\t\t" + Sjis("済") + "\t\t\t\t904242\t09:01:00\t\r\n");
    set(Key::User::Rudodo1, "001");
    set(Key::Ticketer::Day, "261213");
    // Trace: the first issue draws 4242, which record 001 already holds as 904242, then 4242
    // again, then 17, and keeps 17. The second issue draws 4242 and then 99.
    codes = {4242, 4242, 17, 4242, 99}; // a code the day has already is drawn again
    const IssueOutcome first = issue();
    ASSERT_TRUE(first.issued()) << first.message.toStdString();
    // The number is 2 because RUDODO1 says 001 and the day key already matches, so this is not a
    // first issue of the day.
    EXPECT_EQ(first.ticket.number, 2);
    EXPECT_EQ(first.ticket.code, "900017");
    // Record 001 is marked 済, so nobody is ahead. The second ticket then has ticket 002 ahead of
    // it.
    EXPECT_EQ(first.ticket.waitingAhead, 0);
    EXPECT_EQ(RegistrationCode(first.ticket), "002900017");
    // The barcode is "A0", then the number "002", then the issue time 09:15:02 without colons,
    // then "B".
    EXPECT_EQ(TicketBarcode(first.ticket), "A0002091502B");
    // 61 seconds later gives 09:16:03 in the third record.
    const IssueOutcome second = issue(kNow.addSecs(61));
    ASSERT_TRUE(second.issued());
    EXPECT_EQ(second.ticket.waitingAhead, 1);
    EXPECT_EQ(list(), "001\t08:59:00\t09:00:00\t\t" + Sjis("済") +
                          "\t\t\t\t904242\t09:01:00\t\r\n"
                          "002\t09:15:02\t\t\t\t\t\t\t900017\t\t\r\n"
                          "003\t09:16:03\t\t\t\t\t\t\t900099\t\t\r\n");
    // RUDODO1 is left holding the number of the last ticket issued.
    EXPECT_EQ(read(Key::User::Rudodo1), "003");
}

// A ticket issued while the station stores the list, after its last look at the file and
// before the rename, waits for the rename and lands in the new list.
TEST_F(TicketIssueTest, ATicketIssuedDuringAStoreOfTheListIsKept)
{
    const QString path = folder.filePath("temp/261213.tmp");
    WriteBytes(path, "001\t09:00:00\t\t\t\t\t\t\t900001\t\t\r\n");
    set(Key::User::Rudodo1, "001");
    set(Key::Ticketer::Day, "261213");
    std::thread issuer;
    std::atomic<bool> issued{false};
    // The hook runs at each named fault point. It acts only at the step before the rename and only
    // once, because after the first time the thread is joinable and the hook returns early.
    SetFaultPointAction([&](const char *step) {
        if (std::string(step) != "replace-before-rename" || issuer.joinable())
            return;
        // The issuer runs on its own thread. The hook waits up to 500 ms for it and then lets the
        // rewrite go on whether or not the issue has finished.
        issuer = std::thread([&] { issued = issue().issued(); });
        // Without the lock the issuer appends at once, to the file about to be replaced.
        WaitUntil([&] { return issued.load(); }, 500);
    });
    // The record is found by its number and issue time, and its status becomes Called. The
    // issuer's appended 002 must survive this rewrite.
    const RewriteResult stored =
        RewriteRecord(path, ListRecord::keyText("001", "09:00:00"), [](ListRecord &record) {
            record.setField(ListRecord::Status, StatusMark::Called);
            return true;
        });
    // The hook is cleared before joining so later fault points in this process do nothing.
    SetFaultPointAction({});
    ASSERT_TRUE(issuer.joinable());
    issuer.join();
    EXPECT_EQ(stored, RewriteResult::Stored);
    EXPECT_TRUE(issued);
    EXPECT_EQ(list(), "001\t09:00:00\t\t\t" + Sjis("呼") +
                          "\t\t\t\t900001\t\t\r\n"
                          "002\t09:15:02\t\t\t\t\t\t\t904242\t\t\r\n");
}

TEST_F(TicketIssueTest, NothingIsIssuedBeforeTheStationOpensTheDay)
{
    set(Key::User::Today, "261212");
    // Settings say 261212 while kNow is 261213.
    const IssueOutcome outcome = issue();
    EXPECT_EQ(outcome.result, IssueOutcome::Result::DayNotOpen);
    EXPECT_EQ(outcome.message, kReceptionStopped);
    // A refused issue creates no list file for either day and leaves RUDODO1 unset.
    EXPECT_FALSE(QFile::exists(folder.filePath("temp/261212.tmp")));
    EXPECT_EQ(read(Key::User::Rudodo1), "");
}

TEST_F(TicketIssueTest, UnusableSettingsAndListsAreSaidAndIssueNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        IssueOutcome::Result result;
        const char *says;
    };
    const Case cases[] = {
        {"first number 0", [&] { set(Key::Rudodo1::FirstNo, "0"); }, IssueOutcome::Result::Unusable,
         "FIRST NO"},
        {"first number 1000", [&] { set(Key::Rudodo1::FirstNo, "1000"); }, IssueOutcome::Result::Unusable,
         "1～999"},
        {"empty settings", [&] { settings(""); }, IssueOutcome::Result::DayNotOpen, "受付を停止"},
        {"settings that are a folder",
         [&] {
             QFile::remove(folder.filePath("rudodo.ini"));
             QDir(folder.path()).mkpath("rudodo.ini");
         },
         IssueOutcome::Result::Unusable, "rudodo.ini"},
        {"day list that is a folder", [&] { QDir(folder.path()).mkpath("temp/261213.tmp"); },
         IssueOutcome::Result::Failed, "フォルダー"},
    };
    for (const Case &c : cases) {
        // SetUp runs again for each case so every case starts from the default settings and temp
        // folder.
        SetUp();
        c.arrange();
        const IssueOutcome outcome = issue();
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says)))
            << c.name << ": " << outcome.message.toStdString();
        // In none of these cases may a day list appear as a regular file.
        EXPECT_FALSE(QFileInfo(folder.filePath("temp/261213.tmp")).isFile()) << c.name;
        // Folders a case put in place of the list or the settings are removed so the next SetUp
        // can write rudodo.ini again.
        QDir(folder.filePath("temp/261213.tmp")).removeRecursively();
        QDir(folder.filePath("rudodo.ini")).removeRecursively();
    }
}

TEST_F(TicketIssueTest, SettingsOutOfRangeAreReplacedAndSaid)
{
    struct Case
    {
        const char *page;
        int copies;
        bool said;
    };
    // A blank PAGE means one copy with no notice, and 3 is kept. 0 is replaced by 1 and 9 by 4,
    // and each replacement gives a notice naming PAGE.
    for (const Case &c : {Case{"", 1, false}, Case{"3", 3, false}, Case{"0", 1, true}, Case{"9", 4, true}}) {
        set(Key::Rudodo1::Page, c.page);
        const TicketerSettings read = ReadTicketerSettings(Settings(SettingsPathOf(folder.path())));
        EXPECT_EQ(read.copies, c.copies) << c.page;
        EXPECT_EQ(read.notices.join("").contains("PAGE"), c.said) << c.page;
    }
    set(Key::Ticketer::Output, "fax");
    set(Key::Ticketer::Paper, "112");
    const TicketerSettings read = ReadTicketerSettings(Settings(SettingsPathOf(folder.path())));
    EXPECT_EQ(read.output, TicketOutput::None);
    EXPECT_EQ(read.paper, TicketPaper::Roll80);
    // Three notices: PAGE, which is still 9 from the last case, the unknown output "fax", and
    // paper 112, which falls back to the 80 mm roll.
    EXPECT_EQ(read.notices.size(), 3);
}

// Every item of every layout lies on its paper, and the items follow one another without
// overlapping (a card's QR column stands beside the texts).
TEST_F(TicketIssueTest, LayoutsKeepEverythingOnThePaper)
{
    TicketContent content;
    content.shopName = "さくら薬局 駅前店";
    content.ticket = {123, kNow, "912345", 14, 25};
    content.messages = {"番号をお呼びするまで、しばらくお待ちください。",
                        "本日はご来店ありがとうございます。"};
    content.barcode = true;
    content.mailAccount = "sakura@example.jp";
    content.statusPage = "http://www.example.jp/web/sakura/";
    for (TicketPaper paper : {TicketPaper::Roll58, TicketPaper::Roll80, TicketPaper::Card}) {
        const TicketLayout layout = LayOutTicket(content, paper);
        const QRectF sheet(0, 0, layout.widthMm, layout.heightMm);
        QSet<TicketItem::Kind> kinds;
        // Every item is checked against all earlier items, so every pair is tested once for
        // overlap.
        for (qsizetype i = 0; i < layout.items.size(); ++i) {
            const TicketItem &item = layout.items[i];
            kinds.insert(item.kind);
            EXPECT_TRUE(sheet.contains(item.areaMm)) << int(paper) << ": " << item.text.toStdString();
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(layout.items[j].areaMm.intersects(item.areaMm))
                    << int(paper) << ": " << item.text.toStdString() << " / "
                    << layout.items[j].text.toStdString();
        }
        // Each paper's layout must use four different item kinds.
        EXPECT_EQ(kinds.size(), 4) << int(paper);
    }
    EXPECT_EQ(LayOutTicket(content, TicketPaper::Card).heightMm, 55);
    // The mail subject is the number followed by the ticket code: 123 and 912345.
    EXPECT_EQ(MailQrText(content), "mailto:sakura@example.jp?subject=123912345");
    EXPECT_EQ(StatusPageQrText(content), "http://www.example.jp/web/sakura/#123");
}

// Two issuers at once, while the station applies codes that add tickets of their own: every
// ticket is in the list once, under its own number.
TEST(TicketIssuersTogetherTest, TwoIssuersBesideTheStationLoseNothing)
{
    TestInstallationFolder folder;
    ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
    const QString today = QDate::currentDate().toString("yyMMdd");
    WriteBytes(folder.filePath("rudodo.ini"),
               Sjis("[USER INFOMATION]\r\nTODAY=") + today.toLatin1() +
                   "\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\nFIRST CLEA=1\r\n[TICKETER]\r\nOUTPUT=none\r\n");
    QProcess station, codes, first, second;
    // The station worker keeps running beside the issuers. It is stopped only after the handover
    // file has been taken up.
    station.start(STATION_WORKER, {folder.path()});
    codes.start(HANDOVER_WRITER, {folder.path(), "501", "300"});
    for (QProcess *issuer : {&first, &second}) {
        issuer->setProcessEnvironment(ProgramEnvironment());
        issuer->start(folder.filePath("ticketer"), {"-issue", "-count", "200"});
    }
    // Only the code writer and the two issuers are expected to end by themselves.
    for (QProcess *process : {&codes, &first, &second}) {
        ASSERT_TRUE(process->waitForFinished(kHungTestMs * 4));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const QString list = folder.filePath("temp/" + today + ".tmp");
    // The handover file disappearing is taken as the station having applied all its codes, so
    // killing it afterwards loses nothing.
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(folder.filePath("hkcode.tmp")); }, kHungTestMs));
    station.kill();
    station.waitForFinished();

    QSet<QString> numbers;
    int ours = 0, added = 0;
    for (const ListRecord &record : ReadListRecords(list)) {
        // Tickets whose code starts with 9 are the issuers' own. Every other record counts as one
        // the station added.
        if (record.trimmed(ListRecord::TicketCode).startsWith('9')) {
            ++ours;
            numbers.insert(record.trimmed(ListRecord::Number));
            EXPECT_TRUE(record.isWaiting());
        } else {
            ++added;
        }
    }
    // Two runs of 200 give 400. 400 distinct numbers that include 001 and 400 mean no number was
    // handed out twice.
    EXPECT_EQ(ours, 400);
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_TRUE(numbers.contains("001") && numbers.contains("400"));
    EXPECT_EQ(added, 300);
}

// The kiosk ends normally on each signal. An -issue run stopped by one ends after the
// ticket in hand: every number it said is in the list, whole, and "RUDODO 1" holds the last.
TEST(TicketerProgramTest, SignalsEndTheKioskAndTheIssueRunCleanly)
{
    TestInstallationFolder folder;
    ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
    const QString today = QDate::currentDate().toString("yyMMdd");
    WriteBytes(folder.filePath("rudodo.ini"),
               "[USER INFOMATION]\r\nTODAY=" + today.toLatin1() +
                   "\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\nFIRST CLEA=1\r\n[TICKETER]\r\nOUTPUT=none\r\n"
                   "MODE=window\r\n");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess kiosk;
        kiosk.setProcessEnvironment(ProgramEnvironment());
        kiosk.start(folder.filePath("ticketer"), {});
        ASSERT_TRUE(kiosk.waitForStarted(5000));
        // The signal is sent only once the process is seen to catch it, so it cannot end the
        // process through the default action before the handler is installed.
        ASSERT_TRUE(WaitUntil([&] { return CatchesSignal(kiosk.processId(), signal); }, kHungTestMs));
        ::kill(static_cast<pid_t>(kiosk.processId()), signal);
        ASSERT_TRUE(kiosk.waitForFinished(kHungTestMs)) << signal;
        EXPECT_EQ(kiosk.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(kiosk.exitCode(), 0) << signal;
    }

    const QString list = folder.filePath("temp/" + today + ".tmp");
    QProcess issuer;
    issuer.setProcessEnvironment(ProgramEnvironment());
    issuer.start(folder.filePath("ticketer"), {"-issue", "-count", "999"});
    // At least five tickets are in the list before the issue run is stopped, so it is stopped part
    // way through.
    ASSERT_TRUE(WaitUntil([&] { return ReadListRecords(list).size() >= 5; }, kHungTestMs));
    ::kill(static_cast<pid_t>(issuer.processId()), SIGTERM);
    ASSERT_TRUE(issuer.waitForFinished(kHungTestMs));
    EXPECT_EQ(issuer.exitCode(), 0);
    const QStringList said =
        QString::fromUtf8(issuer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QList<ListRecord> records = ReadListRecords(list);
    // One output line per record means every number reported was written, and every written record
    // was reported.
    ASSERT_EQ(said.size(), records.size());
    ASSERT_LT(records.size(), 999);
    for (qsizetype at = 0; at < records.size(); ++at)
        EXPECT_EQ(said[at], "発券しました：" + records[at].trimmed(ListRecord::Number));
    // The last record ends with its full line ending, so the run did not stop inside a record.
    EXPECT_TRUE(ReadBytes(list).endsWith("\t\r\n"));
    EXPECT_EQ(Settings(SettingsPathOf(folder.path())).text(Key::User::Rudodo1),
              records.last().trimmed(ListRecord::Number));
}

} // namespace
