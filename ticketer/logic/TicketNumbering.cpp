/*
 * Picks the next ticket number, wrapping 999 to 1 (999 % 999 + 1), and pads numbers to three
 * digits.
 */
#include "TicketNumbering.h"

int NextTicketNumber(int lastIssued, bool firstOfDay, const NumberingRule &rule)
{
    if ((firstOfDay && rule.restartEachDay) || lastIssued < 1 || lastIssued > kLastTicketNumber)
        return rule.firstNumber;
    return lastIssued % kLastTicketNumber + 1;
}

QString TicketNumberText(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
}
