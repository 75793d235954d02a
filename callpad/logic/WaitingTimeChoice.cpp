/*
 * Maps the stored waiting time to the list item and back. It falls back to " 10" when the stored
 * value is zero or less, and when the chosen value is outside 0 to 180.
 */
#include "WaitingTimeChoice.h"

#include "text/NumericValue.h"

namespace {

const QString kUsualMinutes = QStringLiteral(" 10");

} // namespace

QString ShownWaitingTime(const QString &stored)
{
    const long long minutes = NumericValue(stored);
    return minutes <= 0 ? kUsualMinutes : QString::number(minutes).rightJustified(3, u' ');
}

QString StoredWaitingTime(const QString &chosen)
{
    const long long minutes = NumericValue(chosen);
    return minutes < 0 || minutes > 180 ? kUsualMinutes : chosen;
}
