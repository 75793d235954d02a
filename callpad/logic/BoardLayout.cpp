/*
 * Builds the keypad's board from a day list. BoardNumbersOf keeps the waiting and called records.
 * LayOutBoard groups them by tens and packs one-member groups into the bottom row. It then gives
 * each larger group its own row from the top, with every number in its ones-digit column, shown as
 * three zero-padded digits.
 */
#include "BoardLayout.h"

#include "text/NumericValue.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kBottomRow = kBoardRows - 1;

} // namespace

Board LayOutBoard(const QList<BoardNumber> &numbers, bool descending)
{
    // Ordered maps keep groups and their members ascending. A repeated number keeps the state of
    // its last entry, and numbers outside 0 to 999 are dropped.
    std::map<int, std::map<int, BoardState>> groups; // tens group → number → state
    for (const BoardNumber &entry : numbers) {
        if (entry.number >= 0 && entry.number <= 999)
            groups[entry.number / 10][entry.number] = entry.state;
    }
    QList<int> order;
    for (const auto &group : groups)
        order.append(group.first);
    if (descending)
        std::reverse(order.begin(), order.end());

    Board board;
    // Writes a cell only inside the board, so a number whose row or column falls outside it is
    // simply not shown.
    const auto place = [&board](int row, int column, int number, BoardState state) {
        if (row >= 0 && row < kBoardRows && column >= 0 && column < kBoardColumns)
            board[row * kBoardColumns + column] = {QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')),
                                                   state};
    };

    int row = kBottomRow;
    int column = 0;
    bool bottomRowHasSingles = false;
    int lastSinglesRow = -1; // rows from the top taken by single numbers
    for (int group : order) {
        const auto &members = groups[group];
        if (members.size() != 1)
            continue;
        if (column > kBoardColumns - 1) {
            // The eleventh single wraps from the bottom row to row 0, and later ones go to the
            // next row down. With singles 5, 15, … 115, the numbers 105 and 115 take cells 0 and
            // 1.
            row = row == kBottomRow ? 0 : row + 1;
            column = 0;
        }
        place(row, column++, members.begin()->first, members.begin()->second);
        if (row == kBottomRow)
            bottomRowHasSingles = true;
        else
            lastSinglesRow = row;
    }
    row = lastSinglesRow + 1;

    QList<int> multiples;
    for (int group : order) {
        if (groups[group].size() > 1)
            multiples.append(group);
    }
    // Ascending layouts put larger groups in the upper rows, with ties kept in tens order.
    // Descending layouts keep the reversed tens order unsorted.
    if (!descending) {
        std::stable_sort(multiples.begin(), multiples.end(),
                         [&groups](int a, int b) { return groups[a].size() > groups[b].size(); });
    }
    for (int group : multiples) {
        const auto &members = groups[group];
        // A group gets a row of its own while one is free. The bottom row counts as free only when
        // no singles sit in it.
        if (row < kBottomRow || (row == kBottomRow && !bottomRowHasSingles)) {
            for (const auto &[number, state] : members)
                place(row, number % 10, number, state);
            ++row;
            continue;
        }
        if (lastSinglesRow >= 0)
            continue; // the bottom row is full of single numbers
        for (auto next = members.begin(); next != members.end() && column < kBoardColumns; ++next)
            place(row, column++, next->first, next->second);
    }
    return board;
}

QList<BoardNumber> BoardNumbersOf(const QList<ListRecord> &records)
{
    QList<BoardNumber> numbers;
    for (const ListRecord &record : records) {
        const QString status = record.trimmed(ListRecord::Status);
        if (!status.isEmpty() && status != StatusMark::Called)
            continue;
        numbers.append({int(NumericValue(record.trimmed(ListRecord::Number))),
                        status.isEmpty() ? BoardState::Waiting : BoardState::Called});
    }
    return numbers;
}
