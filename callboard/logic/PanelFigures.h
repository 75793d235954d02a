#pragma once

#include <QString>

#include <array>

// Which waiting panel the display shows for "MACHI": the waiting time when its bit is set,
// else the number of people waiting when that bit is set, else none.
enum class WaitingPanel { None, Time, Count };
WaitingPanel WaitingPanelOf(long long machi);

// What one digit place of a panel shows: a picture file of the `image` folder, or nothing.
using DigitPlaces = std::array<QString, 3>;

// The waiting-time places for V minutes: three dashes above 150, otherwise the digits
// right-aligned, orange above 40 and green up to 40. Leading places stay empty.
DigitPlaces WaitingTimePlaces(long long minutes);

// The waiting-count places for the text of "MACH CONT", in blue: three characters or more
// fill all places, fewer are right-aligned. Each character shows its numeric value.
DigitPlaces WaitingCountPlaces(const QString &count);

// The two counter places of the call panel for a two-digit counter ("" for none): the tens
// place only when its digit is not 0.
std::array<QString, 2> CounterPlaces(const QString &counter);

// The three red number places of the call panel.
DigitPlaces CalledNumberPlaces(const QString &digits);
