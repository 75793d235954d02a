/*
 * Checks the display's pure rules against fixed inputs and literal expectations: grid placement of
 * called numbers, snapshots of the day's list records, the rounding of average waits, digit
 * picture names, the choice of waiting panel, the call panel's rotation and the web refresh
 * timing. Time comes in only as a QTime or as calls to tick, so every result repeats exactly.
 */
#include "CallPanelRotation.h"
#include "DisplaySnapshot.h"
#include "GridLayout.h"
#include "PanelFigures.h"
#include "TestFiles.h"
#include "WebRefreshRule.h"
#include "daylist/WaitingEstimate.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The occupied places of a layout as "place:text".
QStringList occupied(const GridTexts &texts)
{
    // Walks every place from 0 up to kGridPlaces and keeps only the non-empty ones, so expected
    // lists must be in ascending place order, e.g. "2:012" before "50:023".
    QStringList places;
    for (int place = 0; place < kGridPlaces; ++place) {
        if (!texts[place].isEmpty())
            places << QStringLiteral("%1:%2").arg(place).arg(texts[place]);
    }
    return places;
}

TEST(GridLayoutTest, PlacesGroupsAndSingles)
{
    struct Case
    {
        const char *name;
        QList<int> called;
        bool descending;
        QStringList places; // place = column × 10 + row
    };
    QList<int> elevenSingles;
    QStringList elevenPlaces;
    // Numbers 1, 11, 21 … 101 each fall in a different tens group, so none of them forms a group.
    for (int index = 0; index < 11; ++index)
        elevenSingles << index * 10 + 1; // 001, 011, … 101: each alone in its group
    // Expected places for the first ten singles: column 5, rows 0 to 9, the text padded to three
    // digits, e.g. index 3 gives "53:031"; the eleventh, 101, is listed apart at place 0.
    for (int index = 0; index < 10; ++index)
        elevenPlaces << QStringLiteral("%1:%2").arg(50 + index).arg(index * 10 + 1, 3, 10, QChar(u'0'));
    // In the first case 12, 15 and 17 share their tens and fill column 0 at the row of their last
    // digit (places 2, 5, 7), while 23, alone in its tens, is the first single at place 50.
    const Case cases[] = {
        {"group in column 0, single in column 5",
         {12, 15, 17, 23},
         false,
         {"2:012", "5:015", "7:017", "50:023"}},
        {"same places in descending order", {23, 17, 15, 12}, true, {"2:012", "5:015", "7:017", "50:023"}},
        {"eleven singles: the eleventh opens column 0", elevenSingles, false,
         QStringList{"0:101"} + elevenPlaces},
        {"a later group also writes into column 0", elevenSingles + QList<int>{120, 125}, false,
         QStringList{"0:120", "5:125"} + elevenPlaces},
        {"bigger groups first in ascending order",
         {30, 31, 40, 41, 42},
         false,
         {"0:040", "1:041", "2:042", "10:030", "11:031"}},
        {"descending takes groups from 99 down",
         {30, 31, 40, 41, 42},
         true,
         {"0:040", "1:041", "2:042", "10:030", "11:031"}},
        {"duplicates shown once", {7, 7}, false, {"50:007"}},
        {"nothing called", {}, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(occupied(LayOutCalledNumbers(c.called, c.descending)), c.places) << c.name;
}

TEST(GridLayoutTest, GroupsFillColumnsThenStackBelowSingles)
{
    // Seven groups of two: columns 0 to 4 for five of them; the single sits in column 5,
    // so the last two groups are stacked below it.
    QList<int> called{999};
    for (int group = 1; group <= 7; ++group)
        called << group * 10 << group * 10 + 1;
    const QStringList places = occupied(LayOutCalledNumbers(called, false));
    EXPECT_TRUE(places.contains("0:010") && places.contains("41:051"));
    // Column 5 holds the single 999 at row 0, then groups 60 and 70 on rows 1 to 4 in order, no
    // longer at the row of their last digit.
    EXPECT_EQ(places.filter(QRegularExpression("^5\\d:")),
              (QStringList{"50:999", "51:060", "52:061", "53:070", "54:071"}));
}

// Builds one tab-separated list line of eleven fields: number, issued time, called time, counter,
// the status through Sjis, two empty fields, the mail mark as the eighth field, then three empty
// fields.
QByteArray line(const char *number, const char *issued, const char *called, const char *counter,
                const char *status, const char *mailIssued = "")
{
    return QByteArray(number) + '\t' + issued + '\t' + called + '\t' + counter + '\t' + Sjis(status) +
           "\t\t\t" + mailIssued + "\t\t\t";
}

TEST(DisplaySnapshotTest, CalledRecentAndSamples)
{
    QList<ListRecord> records;
    for (const QByteArray &text :
         {line("042", "09:50:00", "09:58:00", "3", "呼"), // 2 minutes ago, counter 3
          line("041", "09:40:00", "09:49:00", "", "呼"),  // 11 minutes ago
          line("043", "09:51:00", "09:55:00", "12", "済"), line("044", "09:52:00", "", "", ""), // waiting
          line("045", "09:00:00", "09:59:00", "0", "呼", "1"), // issued by mail
          line("046", "23:59:00", "00:01:00", "", "済")})      // over midnight
        records << *ListRecord::fromLine(text);
    // At 10:00 the called list keeps the lines marked 呼 in list order; recent keeps 042 (2 minutes
    // ago) and 045 (1 minute ago) but not 041 (11 minutes ago), counter "3" shown as "03" and
    // counter "0" as empty.
    const DisplaySnapshot snapshot = TakeSnapshot(records, QTime(10, 0, 0));
    EXPECT_EQ(snapshot.called, (QList<int>{42, 41, 45}));
    EXPECT_EQ(snapshot.recent, (QList<RecentCall>{{"042", "03"}, {"045", ""}}));
    // Samples are called minus issued time in seconds: 042 gives 480, 041 gives 540, 043 gives
    // 240, and 046 crosses midnight, 23:59 to 00:01, giving 120; 045, issued by mail, gives none,
    // and 044, not yet called, is the one waiting.
    EXPECT_EQ(snapshot.waitSamples, (QList<int>{480, 540, 240, 120}));
    EXPECT_EQ(snapshot.waiting, 1);
}

TEST(DisplaySnapshotTest, TimesOtherThanHHmmssGiveNoSample)
{
    QList<ListRecord> records;
    // Every line has the same issue time, so each accepted called time yields 480; rejected ones
    // are skipped rather than counted as zero.
    for (const char *called : {"9:58:00", "24:00:00", "09:5a:00", "09:58:00 ", "09:58:60", "09:58:00"})
        records << *ListRecord::fromLine(line("042", "09:50:00", called, "", "済"));
    // " 09:58:00 " is read trimmed, as every field is; the others are no times.
    EXPECT_EQ(TakeSnapshot(records, QTime(10, 0, 0)).waitSamples, (QList<int>{480, 480}));
}

TEST(DisplaySnapshotTest, AverageRoundsHalfToEven)
{
    // Zero samples are left out: the mean of 300 and 420 is 360 seconds, six minutes, whereas 720
    // over three would give four.
    EXPECT_EQ(AverageWaitMinutes({300, 420, 0}), 6); // 6 + 0.5 = 6.5 → 6
    EXPECT_EQ(AverageWaitMinutes({90}), 2);          // 1.5 + 0.5 = 2
    EXPECT_EQ(AverageWaitMinutes({}), 0);
    EXPECT_EQ(AverageWaitMinutes({0, 0}), 0);
    EXPECT_EQ(AverageWaitMinutes({600, 660}), 11); // 10.5 + 0.5 = 11
}

TEST(PanelFiguresTest, DigitPictures)
{
    // Leading zeros are left blank, so 6 fills only the last place; the suffix turns from g to o
    // between 40 and 45 minutes, and 180 shows three dashes.
    EXPECT_EQ(WaitingTimePlaces(6), (DigitPlaces{"", "", "6g.gif"}));
    EXPECT_EQ(WaitingTimePlaces(40), (DigitPlaces{"", "4g.gif", "0g.gif"}));
    EXPECT_EQ(WaitingTimePlaces(45), (DigitPlaces{"", "4o.gif", "5o.gif"}));
    EXPECT_EQ(WaitingTimePlaces(150), (DigitPlaces{"1o.gif", "5o.gif", "0o.gif"}));
    EXPECT_EQ(WaitingTimePlaces(180), (DigitPlaces{"-g.gif", "-g.gif", "-g.gif"}));
    EXPECT_EQ(WaitingTimePlaces(0), (DigitPlaces{"", "", "0g.gif"}));
    EXPECT_EQ(WaitingCountPlaces("7"), (DigitPlaces{"", "", "7b.gif"}));
    EXPECT_EQ(WaitingCountPlaces("12"), (DigitPlaces{"", "1b.gif", "2b.gif"}));
    EXPECT_EQ(WaitingCountPlaces("1234"), (DigitPlaces{"1b.gif", "2b.gif", "3b.gif"}));
    EXPECT_EQ(WaitingCountPlaces(""), (DigitPlaces{"", "", ""}));
    // The counter drops its leading zero, while the called number keeps it: "042" shows 0, 4 and
    // 2.
    EXPECT_EQ(CounterPlaces("03"), (std::array<QString, 2>{"", "3br.gif"}));
    EXPECT_EQ(CounterPlaces("12"), (std::array<QString, 2>{"1br.gif", "2br.gif"}));
    EXPECT_EQ(CounterPlaces(""), (std::array<QString, 2>{"", ""}));
    EXPECT_EQ(CalledNumberPlaces("042"), (DigitPlaces{"0r.gif", "4r.gif", "2r.gif"}));
}

TEST(PanelFiguresTest, WhichWaitingPanelAndWhatTime)
{
    EXPECT_EQ(WaitingPanelOf(0), WaitingPanel::None);
    EXPECT_EQ(WaitingPanelOf(1), WaitingPanel::Time);
    EXPECT_EQ(WaitingPanelOf(2), WaitingPanel::Count);
    EXPECT_EQ(WaitingPanelOf(3), WaitingPanel::Time); // the time goes first
    EXPECT_EQ(ShownWaitingMinutes(" 15", 7), 15);     // a time staff set
    EXPECT_EQ(ShownWaitingMinutes("0", 7), 7);        // else the average of the latest calls
    EXPECT_EQ(ShownWaitingMinutes("", 7), 7);
    // The count of a linked ticket machine, else the station's own waiting tickets.
    EXPECT_EQ(ShownWaitingCount(true, "12", 3), "12");
    EXPECT_EQ(ShownWaitingCount(false, "12", 3), "3");
}

TEST(CallPanelRotationTest, CyclesThroughRecentCalls)
{
    CallPanelRotation rotation;
    rotation.setRecentCalls({{"001", ""}, {"002", "05"}, {"003", "12"}});
    // "CALL TIME" 3: a cycle of four ticks, the first cycle takes two entries.
    QStringList trace;
    for (int tick = 0; tick < 13; ++tick) {
        const auto result = rotation.tick(3);
        // Each tick is written as the digits drawn, or "---" when nothing is drawn, then + when
        // the panel is visible and - when hidden.
        trace << (result.draw ? result.draw->digits : QString("---")) + (result.visible ? "+" : "-");
    }
    // After the first cycle each entry gets one cycle: drawn and shown, visible for three ticks,
    // hidden on the fourth; after 003 the rotation wraps back to 001.
    EXPECT_EQ(trace, (QStringList{"001-", "002+", "---+", "---+", "----", "003+", "---+", "---+", "----",
                                  "001+", "---+", "---+", "----"}));
}

TEST(CallPanelRotationTest, FirstCallOfAnIdleDisplayShowsWithItsDigits)
{
    // Whatever the phase of the idle cycle, the call is drawn when the panel shows.
    for (int idleTicks = 0; idleTicks < 6; ++idleTicks) {
        // Six idle lengths cover every phase of a four-tick cycle at "CALL TIME" 3, each on a
        // fresh rotation.
        CallPanelRotation rotation;
        rotation.setRecentCalls({});
        for (int tick = 0; tick < idleTicks; ++tick)
            EXPECT_FALSE(rotation.tick(3).visible);
        rotation.setRecentCalls({{"012", ""}});
        bool drawn = false;
        for (int tick = 0; tick < 3; ++tick) {
            const auto result = rotation.tick(3);
            drawn = drawn || (result.draw && result.draw->digits == "012");
            // The panel may be visible only once 012 has been drawn, so it never shows before the
            // new digits.
            EXPECT_TRUE(!result.visible || drawn) << "after " << idleTicks << " idle ticks";
        }
        EXPECT_TRUE(drawn) << "after " << idleTicks << " idle ticks";
    }
}

TEST(CallPanelRotationTest, RefreshStartsANewCycleAtOnce)
{
    CallPanelRotation rotation;
    rotation.setRecentCalls({{"001", ""}, {"002", ""}});
    rotation.tick(5);
    ASSERT_TRUE(rotation.tick(5).visible); // "002" on show
    rotation.tick(5);
    // Replacing the recent calls mid-cycle starts the new cycle on the very next tick, drawing the
    // newest entry 003 and showing it at once instead of finishing 002's time.
    rotation.setRecentCalls({{"001", ""}, {"002", ""}, {"003", "01"}}); // a new call came in
    const auto next = rotation.tick(5);
    ASSERT_TRUE(next.draw);
    EXPECT_EQ(next.draw->digits, "003");
    EXPECT_TRUE(next.visible);
}

TEST(CallPanelRotationTest, NothingRecentKeepsThePanelHidden)
{
    CallPanelRotation rotation;
    for (int tick = 0; tick < 6; ++tick) {
        const auto result = rotation.tick(0);
        EXPECT_FALSE(result.draw);
        EXPECT_FALSE(result.visible);
    }
}

TEST(WebRefreshRuleTest, DueAtTheEleventhTickThenEvery120AndSoonAgainAfterABatch)
{
    WebRefreshRule rule;
    const auto ticksUntilDue = [&rule] {
        // Counts the tick that reports due as well; the cap of 1000 ends the loop if the rule
        // never comes due.
        int ticks = 1;
        while (!rule.tick() && ticks < 1000)
            ++ticks;
        return ticks;
    };
    EXPECT_EQ(ticksUntilDue(), 11);  // about ten seconds after the display opened
    EXPECT_EQ(ticksUntilDue(), 120); // then every two minutes
    // Fifty ticks into the 120-tick interval the rule stays quiet; batchApplied then restarts the
    // short first wait of 11 ticks.
    for (int tick = 0; tick < 50; ++tick)
        ASSERT_FALSE(rule.tick());
    rule.batchApplied();
    EXPECT_EQ(ticksUntilDue(), 11); // a batch of codes brings the page forward
    EXPECT_EQ(ticksUntilDue(), 120);
}

} // namespace
