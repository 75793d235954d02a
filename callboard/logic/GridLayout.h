#pragma once

#include <QList>
#include <QString>

#include <array>

// The called-number grid: 60 places in 6 columns of 10 rows, place = column × 10 + row.
constexpr int kGridColumns = 6;
constexpr int kGridRows = 10;
constexpr int kGridPlaces = kGridColumns * kGridRows;

using GridTexts = std::array<QString, kGridPlaces>;

// Lays out the called numbers (0 to 999, duplicates ignored): each tens group of two or
// more numbers gets a column of its own, at the rows of the units digits, while columns
// remain; single numbers share the last column and continue in the first ones. Groups are
// examined in ascending order, or descending when `descending`. Places that stay empty
// hold "". Numbers that find no place are not shown.
GridTexts LayOutCalledNumbers(const QList<int> &called, bool descending);
