// Test helper: the station's code work without its windows. Applies the waiting
// operation codes as the list timer does, every few milliseconds, until it is killed.
#include "CallOperations.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2)
        return 2;
    StationServices services{arguments[1], [] { return QTime::currentTime(); },
                             [](const QString &, const QString &) {}, [](const QString &) {}};
    CallOperations operations(services);
    for (;;) {
        operations.applyPendingOperations();
        QThread::msleep(2);
    }
}
