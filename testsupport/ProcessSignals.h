#pragma once

#include <QtGlobal>

// Whether the process has its own handler for `signal` (the "SigCgt" mask of /proc): a test
// sends a signal only once the program is ready to end on it.
bool CatchesSignal(qint64 pid, int signal);
