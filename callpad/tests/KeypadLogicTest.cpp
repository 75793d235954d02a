/*
 * Tests the keypad's logic without a window: the board layout and the list numbers it shows, the
 * waiting-time mapping, the completed-number lookup, and KeypadEntry driven through recording
 * Services. Board cases compare the full list of occupied cells, so any extra or missing number
 * fails the case. The entry fixture records each handed-over code, each set and release of the
 * range marker, and the last accepted code it gives back to the entry.
 */
#include "BoardLayout.h"
#include "KeypadEntry.h"
#include "TestFiles.h"
#include "WaitingTimeChoice.h"

#include <gtest/gtest.h>

namespace {

// Lists each non-empty cell as "cell:text", in cell order, with "*" added for a called number.
QStringList occupied(const Board &board)
{
    QStringList cells;
    for (int cell = 0; cell < kBoardCells; ++cell) {
        if (!board[cell].text.isEmpty())
            cells << QStringLiteral("%1:%2%3")
                         .arg(cell)
                         .arg(board[cell].text)
                         .arg(board[cell].state == BoardState::Called ? "*" : "");
    }
    return cells;
}

QList<BoardNumber> waiting(const QList<int> &numbers)
{
    QList<BoardNumber> result;
    for (int number : numbers)
        result.append({number, BoardState::Waiting});
    return result;
}

TEST(BoardLayoutTest, WaitingAndCalledRecordsOfTheListAreOnTheBoard)
{
    QList<ListRecord> records;
    // 012 stays waiting and 013 is called, while the two records with other statuses are dropped.
    // " 16" is read as 16 despite its space.
    for (const auto &[number, status] : {std::pair{"012", ""}, std::pair{"013", "呼"}, std::pair{"014", "済"},
                                         std::pair{"015", "削"}, std::pair{" 16", ""}}) {
        ListRecord record(QString::fromUtf8(number), QStringLiteral("10:00:00"));
        record.setField(ListRecord::Status, QString::fromUtf8(status));
        records.append(record);
    }
    const QList<BoardNumber> numbers = BoardNumbersOf(records);
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(numbers[0].number, 12);
    EXPECT_EQ(numbers[0].state, BoardState::Waiting);
    EXPECT_EQ(numbers[1].number, 13);
    EXPECT_EQ(numbers[1].state, BoardState::Called);
    EXPECT_EQ(numbers[2].number, 16);
}

TEST(WaitingTimeChoiceTest, ShownAndStoredValues)
{
    struct Case
    {
        const char *value, *shown, *stored;
    };
    // "" and "0" are shown as " 10" but stored unchanged. 181 is shown as itself yet stored as "
    // 10".
    for (const Case c : {Case{"", " 10", ""}, Case{"0", " 10", "0"}, Case{"  6", "  6", "  6"},
                         Case{"45", " 45", "45"}, Case{"180", "180", "180"}, Case{"181", "181", " 10"}}) {
        EXPECT_EQ(ShownWaitingTime(QString::fromLatin1(c.value)), QString::fromLatin1(c.shown)) << c.value;
        EXPECT_EQ(StoredWaitingTime(QString::fromLatin1(c.value)), QString::fromLatin1(c.stored)) << c.value;
    }
}

TEST(BoardLayoutTest, GroupsInRowsSinglesAtTheBottom)
{
    struct Case
    {
        const char *name;
        QList<BoardNumber> numbers;
        bool descending;
        QStringList cells; // cell = row × 10 + column; "*" marks a called number
    };
    QList<int> twelveSingles;
    for (int index = 0; index < 12; ++index)
        twelveSingles << index * 10 + 5;
    // In the example, 3 and 21 are singles in cells 50 and 51, reversed when descending, and 12,
    // 15 and 17 share row 0 in their ones columns. The 40s take row 0 in both orders: by size when
    // ascending, by tens when descending.
    const Case cases[] = {
        {"the example", waiting({3, 12, 15, 17, 21}), false, {"2:012", "5:015", "7:017", "50:003", "51:021"}},
        {"descending", waiting({3, 12, 15, 17, 21}), true, {"2:012", "5:015", "7:017", "50:021", "51:003"}},
        {"larger groups first",
         waiting({30, 31, 40, 41, 42}),
         false,
         {"0:040", "1:041", "2:042", "10:030", "11:031"}},
        {"descending takes tens downwards",
         waiting({30, 31, 40, 41, 42}),
         true,
         {"0:040", "1:041", "2:042", "10:030", "11:031"}},
        {"called numbers marked",
         {{7, BoardState::Called}, {8, BoardState::Waiting}},
         false,
         {"7:007*", "8:008"}},
        {"more than ten singles go on at the top; groups start below them",
         waiting(twelveSingles) + waiting({200, 201}), false,
         QStringList{"0:105", "1:115", "10:200", "11:201"} +
             QStringList{"50:005", "51:015", "52:025", "53:035", "54:045", "55:055", "56:065", "57:075",
                         "58:085", "59:095"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(occupied(LayOutBoard(c.numbers, c.descending)), c.cells) << c.name;
}

class KeypadEntryTest : public testing::Test
{
protected:
    // markRange records "1" and returns a holder whose deleter records "", so marks show when the
    // marker is set and released. completedNumbers stays empty, so nothing is passed over.
    KeypadEntry entry{{[this](const QString &code) { handedOver << code; },
                       [this] {
                           marks << "1";
                           return std::shared_ptr<void>(nullptr, [this](void *) { marks << ""; });
                       },
                       [] {},
                       [this] { return last; },
                       [this](const QString &code) { last = code; },
                       {}}};
    QStringList handedOver;
    QStringList marks;
    QString last;

    void type(const QList<int> &digits)
    {
        for (int digit : digits)
            entry.digit(digit);
    }
};

TEST_F(KeypadEntryTest, KeepsTheLastThreeDigits)
{
    type({1, 2, 3, 4});
    EXPECT_EQ(entry.number(), "234");
    // The field keeps the called number afterwards, and the next digit starts a new entry.
    entry.call();
    EXPECT_EQ(handedOver, QStringList{"A0234736565B"});
    EXPECT_EQ(entry.number(), "234");
}

TEST_F(KeypadEntryTest, SameCallTwiceHandsOverOnce)
{
    type({7});
    // Typed digits are right-aligned with spaces, while a call shows them padded with zeros.
    EXPECT_EQ(entry.number(), "  7");
    entry.call();
    // The second identical call matches the last accepted code and is not handed over.
    entry.call();
    EXPECT_EQ(entry.number(), "007");
    entry.complete();
    entry.call(); // a completion in between makes the call count again
    EXPECT_EQ(handedOver, (QStringList{"A0007736565B", "A0007836565B", "A0007736565B"}));
}

TEST_F(KeypadEntryTest, NothingForZeroOrEmpty)
{
    // Nothing typed pads to 000, as does a typed 0, and neither hands anything over.
    entry.call();
    type({0});
    entry.complete();
    EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(KeypadEntryTest, RangesAreMarked)
{
    entry.toggleRangeMode();
    type({5});
    entry.activate(KeypadEntry::Field::To);
    type({8});
    EXPECT_EQ(entry.from(), "  5");
    EXPECT_EQ(entry.to(), "  8");
    // Completing 5 to 8 hands over four codes inside one marker set and release.
    entry.complete();
    EXPECT_EQ(handedOver, (QStringList{"A0005836565B", "A0006836565B", "A0007836565B", "A0008836565B"}));
    EXPECT_EQ(marks, (QStringList{"1", ""}));
    EXPECT_EQ(entry.to(), "008");

    handedOver.clear();
    marks.clear();
    EXPECT_EQ(entry.from(), "005"); // both bounds shown in three digits after the run
    entry.clear();                  // clears only the active field in range mode
    EXPECT_EQ(entry.from(), "005");
    EXPECT_EQ(entry.to(), "");
    entry.activate(KeypadEntry::Field::From);
    entry.clear();
    type({8});
    entry.activate(KeypadEntry::Field::To);
    type({5});
    // From 8 to 5 the loop never runs, yet the marker is still set and released.
    entry.call();
    EXPECT_TRUE(handedOver.isEmpty()); // 8 to 5: nothing
    EXPECT_EQ(marks, (QStringList{"1", ""}));
}

TEST(CompletedNumbersTest, TheLatestRecordOfANumberDecides)
{
    const auto record = [](const char *number, const QString &status) {
        ListRecord made(QString::fromLatin1(number), QStringLiteral("09:00:00"));
        made.setField(ListRecord::Status, status);
        return made;
    };
    // 005 and " 8" end completed. 006 is only called, and 007 was issued again after its
    // completion.
    const QList<ListRecord> records{record("005", StatusMark::Completed), record("006", StatusMark::Called),
                                    record("007", StatusMark::Completed), record("007", QString()),
                                    record(" 8", StatusMark::Completed)};
    EXPECT_EQ(CompletedNumbersOf(records), (QSet<long long>{5, 8}));
}

TEST_F(KeypadEntryTest, ARangeCallPassesOverCompletedNumbersAndASingleCallDoesNot)
{
    KeypadEntry withList{{[this](const QString &code) { handedOver << code; },
                          [] { return std::shared_ptr<void>(); }, [] {}, [this] { return last; },
                          [this](const QString &code) { last = code; },
                          [] {
                              return QSet<long long>{6, 7};
                          }}};
    withList.toggleRangeMode();
    withList.digit(5);
    withList.activate(KeypadEntry::Field::To);
    withList.digit(8);
    // 6 and 7 are in the completed set, so only 5 and 8 are called.
    withList.call();
    EXPECT_EQ(handedOver, (QStringList{"A0005736565B", "A0008736565B"}));
    handedOver.clear();
    withList.complete(); // completions of a range are all handed over
    // The completed set is looked up only for calls.
    EXPECT_EQ(handedOver.size(), 4);
    handedOver.clear();
    withList.toggleRangeMode();
    // The first digit after the run clears the fields, so the number is just 6.
    withList.digit(6);
    withList.call(); // one number asked for by itself is called, as before
    EXPECT_EQ(handedOver, QStringList{"A0006736565B"});
}

} // namespace
