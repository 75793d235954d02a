#pragma once

#include "daylist/ListRecord.h"

#include <QList>
#include <QString>

#include <array>

// The keypad's board: 60 cells in 6 rows of 10, cell = row × 10 + column.
constexpr int kBoardRows = 6;
constexpr int kBoardColumns = 10;
constexpr int kBoardCells = kBoardRows * kBoardColumns;

enum class BoardState { Empty, Waiting, Called };

struct BoardNumber
{
    int number = 0;
    BoardState state = BoardState::Waiting;
};

struct BoardCell
{
    QString text;
    BoardState state = BoardState::Empty;
    bool operator==(const BoardCell &) const = default;
};
using Board = std::array<BoardCell, kBoardCells>;

// Numbers of one tens group share a row, each in the column of its ones digit; single
// numbers are packed left to right into the bottom row. More than ten single numbers go
// on in the rows from the top, and group rows then start below the rows they took, so
// that no number covers another. Numbers that find no cell are not shown.
Board LayOutBoard(const QList<BoardNumber> &numbers, bool descending);

// The numbers a day list puts on the board: waiting (no status) and called ones, as their
// records come; completed and deleted records are left out.
QList<BoardNumber> BoardNumbersOf(const QList<ListRecord> &records);
