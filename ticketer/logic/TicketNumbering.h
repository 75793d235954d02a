#pragma once

#include <QString>

// Ticket numbers run from 1 to 999 and wrap to 1 after 999.
constexpr int kLastTicketNumber = 999;

// How the issuer numbers tickets: "FIRST NO" and "FIRST CLEA".
struct NumberingRule
{
    int firstNumber = 1;         // 1 to 999
    bool restartEachDay = false; // the first ticket of a day takes `firstNumber`
};

// The number of the next ticket. `lastIssued` is the number issued last (kept across
// restarts and days; 0 or out of range when there is none), `firstOfDay` whether no
// ticket has been issued on the current day yet.
int NextTicketNumber(int lastIssued, bool firstOfDay, const NumberingRule &rule);

// Three digits with leading zeros, as the day list and the ticket show a number.
QString TicketNumberText(int number);
