/*
 * Turns the called numbers into the texts of the 60 grid places. Grid sorts the numbers into tens
 * groups, hands each group out once through take, and writes zero-padded texts through place.
 * LayOutCalledNumbers places the single-number groups first, then the larger groups; both passes
 * share one column cursor and one row cursor.
 */
#include "GridLayout.h"

#include <map>
#include <set>

namespace {

constexpr int kGroups = 100;
constexpr int kLastColumn = kGridColumns - 1;

class Grid
{
public:
    // Numbers outside 0 to 999 are dropped, and a number called twice counts once: 42 and 42 give
    // group 4 a count of 1.
    explicit Grid(const QList<int> &called)
    {
        for (int number : called) {
            if (number >= 0 && number < kGroups * 10)
                m_groups[number / 10].insert(number);
        }
    }

    int count(int group) const
    {
        const auto found = m_groups.find(group);
        return found == m_groups.end() ? 0 : int(found->second.size());
    }

    // Takes the numbers of a group out of the called set, in ascending order.
    std::set<int> take(int group)
    {
        std::set<int> numbers;
        if (const auto found = m_groups.find(group); found != m_groups.end()) {
            numbers.swap(found->second);
            // Erasing the group makes count answer 0 afterwards, so no later threshold pass places
            // it again.
            m_groups.erase(found);
        }
        return numbers;
    }

    void place(int column, int row, int number)
    {
        // Places off the grid, such as column 6 after the last group column, are skipped, so the
        // number is not shown.
        if (column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows)
            m_texts[column * kGridRows + row] = QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
    }

    const GridTexts &texts() const { return m_texts; }

private:
    std::map<int, std::set<int>> m_groups;
    GridTexts m_texts;
};

} // namespace

GridTexts LayOutCalledNumbers(const QList<int> &called, bool descending)
{
    Grid grid(called);
    QList<int> order;
    for (int group = 0; group < kGroups; ++group)
        order.append(descending ? kGroups - 1 - group : group);

    int column = kLastColumn;
    int row = 0;
    bool singleColumn = false;

    // Single numbers fill the last column, then continue from the first column on.
    for (int group : order) {
        if (grid.count(group) != 1)
            continue;
        const int number = *grid.take(group).begin();
        // The eleventh single finds row 10 in the last column and wraps to column 0, row 0.
        if (row >= kGridRows && column <= kLastColumn) {
            column = column == kLastColumn ? 0 : column + 1;
            row = 0;
            grid.place(column, row++, number);
        } else {
            grid.place(column, row++, number);
            singleColumn = true;
        }
    }
    // Example: singles 7 and 23 sit at places 50 and 51, so group 40–42 then takes column 0, rows
    // 0 to 2.
    if (column == kLastColumn)
        column = 0;

    // Groups of two or more: a column each at the rows of their units digits; when the
    // columns run out, one after another below the cursor.
    const auto placeGroup = [&](int group) {
        const std::set<int> numbers = grid.take(group);
        if (column < kLastColumn || (column == kLastColumn && !singleColumn)) {
            for (int number : numbers)
                grid.place(column, number % 10, number);
            ++column;
            return;
        }
        // The rows below the singles are filled in order and stop at row 10.
        for (auto next = numbers.begin(); next != numbers.end() && row < kGridRows; ++next)
            grid.place(column, row++, *next);
    };
    if (descending) {
        for (int group : order) {
            if (grid.count(group) > 1)
                placeGroup(group);
        }
    } else {
        // Falling thresholds place groups of 10 first, then 9 and so on, so fuller groups get
        // columns first.
        for (int threshold = 10; threshold >= 1; --threshold) {
            for (int group : order) {
                if (grid.count(group) > threshold)
                    placeGroup(group);
            }
        }
    }
    return grid.texts();
}
