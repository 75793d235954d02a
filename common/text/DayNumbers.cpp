/*
 * Turns yyyymmdd day numbers into QDate values, after adding 20,000,000 to smaller numbers.
 * Numbers outside 0 to 99991231, or naming no real date, fall back to 20000101.
 */
#include "text/DayNumbers.h"

#include <QDate>

namespace {

constexpr long long kCentury = 20000000;
constexpr long long kFallback = 20000101;

QDate dateOf(long long dayNumber)
{
    if (dayNumber < 0 || dayNumber > 99991231)
        return {};
    return QDate(int(dayNumber / 10000), int(dayNumber / 100 % 100), int(dayNumber % 100));
}

} // namespace

long long NormaliseDayNumber(long long &dayNumber)
{
    if (dayNumber < kCentury)
        dayNumber += kCentury;
    return dateOf(dayNumber).isValid() ? dayNumber : kFallback;
}

long long DaysBetween(long long &a, long long &b)
{
    const QDate first = dateOf(NormaliseDayNumber(a));
    const QDate second = dateOf(NormaliseDayNumber(b));
    return second.daysTo(first);
}
