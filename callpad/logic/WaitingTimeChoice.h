#pragma once

#include <QString>

// The keypad's choice of the fixed waiting time ("TIME CALC", minutes, three characters
// right-aligned as the list offers them).

// What the list shows for the stored value: 10 minutes when none is set.
QString ShownWaitingTime(const QString &stored);

// What is stored for the chosen item: 10 minutes for a value outside 0 to 180.
QString StoredWaitingTime(const QString &chosen);
