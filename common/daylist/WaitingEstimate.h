#pragma once

#include "daylist/ListRecord.h"

#include <QList>
#include <QString>
#include <QTime>

class Settings;

// The two waiting figures shown to customers, on the number display and on a printed
// ticket, computed in one place so that both always tell the same.

// A list time "hh:nn:ss" exactly; an invalid time otherwise.
QTime ListTimeOf(const QString &text);

// Seconds from issue to call of the ten latest handled tickets (status not empty, a
// call time, not issued by mail), in list order.
QList<int> LatestWaitSeconds(const QList<ListRecord> &records);

// The average wait in whole minutes from the positive samples: S ÷ n ÷ 60 + 0.5 rounded to
// the nearest whole number, ties to even; 0 without positive samples.
int AverageWaitMinutes(const QList<int> &samples);

// The waiting time shown, in minutes: the fixed time staff set ("TIME CALC", more than 0),
// else the average wait of the latest calls.
long long ShownWaitingMinutes(const QString &timeCalc, long long averageMinutes);

// The tickets of the list still waiting (status empty).
int WaitingTickets(const QList<ListRecord> &records);

// The waiting count shown: with a linked ticket machine ("HOST" set) the count its list
// gave ("MACH CONT"), otherwise the tickets waiting in the station's own list.
QString ShownWaitingCount(bool linkedToHost, const QString &hostCount, int ownWaiting);

// Both figures as customers see them, from the settings and the day list's records.
struct WaitingFigures
{
    long long waiting = 0; // people waiting
    long long minutes = 0; // the estimated wait
};
WaitingFigures ReadWaitingFigures(const Settings &settings, const QList<ListRecord> &records);
