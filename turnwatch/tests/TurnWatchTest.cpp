// Who is near their turn, and what turnwatch hands to the notifier: at most once each,
// whatever the notifier did or where it died.
#include "TurnWatch.h"
#include "HandOverJournal.h"
#include "NoticePlan.h"
#include "TestFiles.h"
#include "platform/Clock.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A clock that only moves when a test sets m_now, and whose wait returns at once, so that pauses
// and periods are crossed without sleeping.
class SetClock : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    void wait(int) const override {}
    QDateTime m_now{QDate(2026, 12, 13), QTime(10, 0, 0)};
};

QByteArray record(const char *number, const char *status, const char *address, const char *count = "")
{
    return QByteArray(number) + "\t09:" + QByteArray(number).right(2) + ":00\t\t\t" + Sjis(status) + "\t" +
           address + "\t" + count + "\t\t\t\t\r\n";
}

// Keeps only the pieces that ListRecord::fromLine parses, in the order they stand.
QList<ListRecord> records(const QByteArray &text)
{
    QList<ListRecord> list;
    for (const QByteArray &line : text.split('\n'))
        if (auto parsed = ListRecord::fromLine(line))
            list << *parsed;
    return list;
}

// Keeps the list order, so the expectations check the order as well as who is picked.
QStringList numbersOf(const QList<ListRecord> &list)
{
    QStringList numbers;
    for (const ListRecord &r : list)
        numbers << r.trimmed(ListRecord::Number);
    return numbers;
}

TEST(NoticePlanTest, WhoIsNearTheirTurn)
{
    // 001 is done and 002 called; 003 to 006 wait, but 004 has no address and 006 already has a
    // notice count of 1.
    const QByteArray day = record("001", "済", "a@x.jp") + record("002", "呼", "b@x.jp") +
                           record("003", "", "c@x.jp") + record("004", "", "") + record("005", "", "e@x.jp") +
                           record("006", "", "f@x.jp", "1");
    struct Case
    {
        NoticeRule rule;
        QStringList near;
        QStringList wanting;
    };
    // With two ahead, 004 is near but drops out of wanting for lack of an address; with four, 006
    // drops out as told; the called rule picks 002 alone.
    const Case cases[] = {
        {{true, 2}, {"003", "004"}, {"003"}},                      // the next two waiting
        {{true, 4}, {"003", "004", "005", "006"}, {"003", "005"}}, // 006 was told already
        {{false, 2}, {"002"}, {"002"}},                            // the called ones
    };
    for (const Case &c : cases) {
        EXPECT_EQ(numbersOf(NearTheirTurn(records(day), c.rule)), c.near);
        EXPECT_EQ(numbersOf(WantingNotice(records(day), c.rule)), c.wanting);
    }

    QTemporaryDir folder;
    const QString settings = SettingsPathOf(folder.path());
    // MAIL AUTO "1" turns nextWaiting on; a sender of "3" gives three ahead, while an empty, "11"
    // or "x" sender each give 1; with MAIL AUTO "0" a sender of "5" still gives five.
    for (const auto &[auto_, sender, nextWaiting, ahead] :
         std::initializer_list<std::tuple<const char *, const char *, bool, int>>{{"1", "3", true, 3},
                                                                                  {"1", "", true, 1},
                                                                                  {"1", "11", true, 1},
                                                                                  {"1", "x", true, 1},
                                                                                  {"0", "5", false, 5}}) {
        ASSERT_TRUE(WriteSettings({{Key::Mail::MailAuto, auto_}, {Key::Mail::MailSender, sender}}, settings));
        const NoticeRule rule = ReadNoticeRule(Settings(settings));
        EXPECT_EQ(rule.nextWaiting, nextWaiting) << auto_ << sender;
        EXPECT_EQ(rule.ahead, ahead) << auto_ << sender;
    }

    // Carriage returns, line feeds and tabs are refused wherever they stand; 195 letters plus
    // "@x.jp" make 200 characters and pass, one more refuses it; no at-sign refuses it.
    for (const auto &[address, handable] :
         std::initializer_list<std::pair<QString, bool>>{{"taro@example.jp", true},
                                                         {"taro@example.jp\rBcc: x@y.jp", false},
                                                         {"a\nb@x.jp", false},
                                                         {"a\tb@x.jp", false},
                                                         {QString(195, 'a') + "@x.jp", true},
                                                         {QString(196, 'a') + "@x.jp", false},
                                                         {"no-at-sign", false}})
        EXPECT_EQ(IsHandableAddress(address), handable) << address.left(30).toStdString();
}

class TurnWatchTest : public testing::Test
{
protected:
    // The settings name the day of the list file temp/261213.tmp and the journal, and MAIL SENDER
    // 2 makes the next two waiting tickets due.
    void SetUp() override
    {
        ASSERT_TRUE(WriteSettings(
            {{Key::User::Today, "261213"}, {Key::Mail::MailAuto, "1"}, {Key::Mail::MailSender, "2"}},
            SettingsPathOf(folder.path())));
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("Log");
        makeWatch();
    }
    void makeWatch()
    {
        // Nothing is started: each start is counted in runs and its `ended` kept, so the test
        // decides when and how the notifier ends; the intake period is 60 seconds.
        watch = std::make_unique<TurnWatch>(TurnWatchServices{folder.path(), &clock,
                                                              [this](std::function<void(bool)> ended) {
                                                                  ++runs;
                                                                  notifierEnds = std::move(ended);
                                                              }},
                                            60);
    }
    void list(const QByteArray &text) { WriteBytes(folder.filePath("temp/261213.tmp"), text); }
    QByteArray sender() { return ReadBytes(folder.filePath("sender.tmp")); }
    // The notifier's run: `done` stands for what it did to the list and "sender.tmp".
    void notifierRuns(const std::function<void()> &done, bool byItself = true)
    {
        ASSERT_TRUE(notifierEnds);
        done();
        // notifierEnds is cleared before the call, because ending a run lets the watch pass again
        // and store the next run's callback, which clearing afterwards would lose.
        std::exchange(notifierEnds, {})(byItself);
    }
    HandOverJournal::State state(const char *number)
    {
        // Reads a new journal from disk, so it sees what the watch wrote; a ticket is found by its
        // number and time, as "002\t09:02:00".
        return HandOverJournal(folder.path(), "261213")
            .ticket(QString(number) + "\t09:" + QString(number).right(2) + ":00")
            .state;
    }

    QTemporaryDir folder;
    SetClock clock;
    std::unique_ptr<TurnWatch> watch;
    int runs = 0;
    std::function<void(bool)> notifierEnds;
};

TEST_F(TurnWatchTest, DueTicketsAreHandedOverOnceAndDeliveredOnesNeverAgain)
{
    // 001 is done, so 002 and 003 are the next two waiting; 004 is not due yet.
    list(record("001", "済", "a@x.jp") + record("002", "", "b@x.jp") + record("003", "", "c@x.jp") +
         record("004", "", "d@x.jp"));
    watch->pass();
    EXPECT_EQ(runs, 1);
    // Each line is time, number and address run together, then CRLF.
    EXPECT_EQ(sender(), "09:02:00002b@x.jp\r\n09:03:00003c@x.jp\r\n");
    watch->pass(); // the notifier runs: nothing more
    EXPECT_EQ(runs, 1);

    notifierRuns([&] {
        // The notifier counted one notice for 002 and 003 and consumed the file: settling marks
        // both Delivered.
        list(record("001", "済", "a@x.jp") + record("002", "", "b@x.jp", "1") +
             record("003", "", "c@x.jp", "1") + record("004", "", "d@x.jp"));
        QFile::remove(folder.filePath("sender.tmp"));
    });
    EXPECT_EQ(state("002"), HandOverJournal::State::Delivered);
    EXPECT_EQ(state("003"), HandOverJournal::State::Delivered);
    EXPECT_FALSE(QFile::exists(folder.filePath("sender.tmp")));

    // 002 is called: 004 comes near its turn.
    list(record("001", "済", "a@x.jp") + record("002", "呼", "b@x.jp", "1") +
         record("003", "", "c@x.jp", "1") + record("004", "", "d@x.jp"));
    // The next two waiting are now 003 and 004, but 003 already has a count, so only 004 is
    // written.
    watch->pass();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sender(), "09:04:00004d@x.jp\r\n");
}

TEST_F(TurnWatchTest, ARefusedNoticeIsTriedAgainWithGrowingPausesForAnHour)
{
    list(record("002", "", "b@x.jp"));
    watch->pass();
    for (int refusal = 0; refusal < 6; ++refusal) {
        ASSERT_TRUE(notifierEnds) << refusal;
        // Removing the file without raising the count is how a refusal shows.
        notifierRuns([&] { QFile::remove(folder.filePath("sender.tmp")); }); // refused: counted nothing
        EXPECT_EQ(state("002"), HandOverJournal::State::Refused);
        // Pauses of 60, 120, 240, 480, 960 and 1920 seconds: resends fall at 10:01, 10:03, 10:07,
        // 10:15 and 10:31, and the sixth pause ends at 11:03, where the pass gives up instead.
        const int pause = 60 << refusal;
        clock.m_now = clock.m_now.addSecs(pause - 1);
        watch->pass(); // not yet: an intake run at most
        // From the second refusal on, the pause is longer than the 60-second intake period, so
        // this pass starts an intake run, ended here without changes.
        if (notifierEnds)
            notifierRuns([] {});
        EXPECT_FALSE(QFile::exists(folder.filePath("sender.tmp"))) << refusal;
        clock.m_now = clock.m_now.addSecs(1);
        watch->pass();
        if (clock.m_now.time() >= QTime(11, 0, 0))
            break;
        EXPECT_EQ(sender(), "09:02:00002b@x.jp\r\n") << refusal;
    }
    // 1 + 2 + 4 + 8 + 16 + 32 minutes: past the hour, it is given up and said in the day log.
    EXPECT_EQ(state("002"), HandOverJournal::State::GivenUp);
    EXPECT_FALSE(QFile::exists(folder.filePath("sender.tmp")));
    EXPECT_TRUE(ReadBytes(folder.filePath("Log/261213.log")).contains(Sjis("あきらめます 002")));
}

TEST_F(TurnWatchTest, TheLineANotifierDiedAtIsNeverSentAgainTheRestIs)
{
    list(record("002", "", "b@x.jp") + record("003", "", "c@x.jp"));
    watch->pass();
    ASSERT_EQ(runs, 1);
    // The machine dies while the notifier sends 002: the file and the journal stay.
    watch.reset();
    notifierEnds = {};
    makeWatch();
    watch->pass();
    // 002 heads the left file, so it is given up rather than risk a second mail; 003 stays Handed
    // and goes out again.
    EXPECT_EQ(state("002"), HandOverJournal::State::GivenUp);
    EXPECT_EQ(state("003"), HandOverJournal::State::Handed);
    EXPECT_EQ(sender(), "09:03:00003c@x.jp\r\n"); // taken over, not written anew
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(ReadBytes(folder.filePath("Log/261213.log")).contains("002"));
}

TEST_F(TurnWatchTest, ALeftFileIsNotOverwrittenAndBadAddressesAreNeverHanded)
{
    // A left file with a ticket the journal never handed.
    WriteBytes(folder.filePath("sender.tmp"), "08:00:00001z@x.jp\r\n");
    // 200 letters plus "@x.jp" make 206 characters, too long to hand, so 003 is given up without a
    // line.
    list(record("002", "", "b@x.jp") + record("003", "", QByteArray(200, 'c') + "@x.jp"));
    watch->pass();
    EXPECT_EQ(sender(), "08:00:00001z@x.jp\r\n");
    EXPECT_EQ(runs, 1); // the left lines go out first
    EXPECT_EQ(state("003"), HandOverJournal::State::GivenUp);
    // Ending that run lets the next pass write the ticket due.
    notifierRuns([&] { QFile::remove(folder.filePath("sender.tmp")); });
    EXPECT_EQ(sender(), "09:02:00002b@x.jp\r\n");
}

TEST_F(TurnWatchTest, WithNothingDueTheNotifierRunsEveryPeriodForTheIntake)
{
    // Nothing is due, as 002 has no address; the first pass still starts a run, for the intake.
    list(record("002", "", ""));
    watch->pass();
    EXPECT_EQ(runs, 1);
    notifierRuns([] {});
    clock.m_now = clock.m_now.addSecs(59);
    watch->pass();
    EXPECT_EQ(runs, 1);
    clock.m_now = clock.m_now.addSecs(1);
    // 60 seconds after the last run the intake period is reached, and the run again writes no
    // sender.tmp.
    watch->pass();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(QFile::exists(folder.filePath("sender.tmp")));
}

} // namespace
