/*
 * Reads the caught-signal mask from /proc/<pid>/status. Signal n is bit n-1, so signal 15 tests
 * bit 14. An unreadable status gives false.
 */
#include "ProcessSignals.h"

#include <QFile>
#include <QString>

bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}
