#pragma once

#include "daylist/ListRecord.h"

#include <QList>
#include <QString>
#include <QTime>

// One call that the call panel shows in turn: the number as three digits, and the counter
// as two digits or "" when the call names no counter.
struct RecentCall
{
    QString digits;
    QString counter;
    bool operator==(const RecentCall &) const = default;
};

// What the number display takes from the day list at a refresh.
struct DisplaySnapshot
{
    QList<int> called;        // numbers marked "呼", as they come
    QList<RecentCall> recent; // calls of the last ten minutes, at most 60
    QList<int> waitSamples;   // seconds from issue to call of the ten latest handled tickets
    int waiting = 0;          // tickets still waiting
};

DisplaySnapshot TakeSnapshot(const QList<ListRecord> &records, const QTime &now);
