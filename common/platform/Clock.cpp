/*
 * Provides the system clock. now() reads the local date and time; wait() runs pending events in
 * short rounds until the deadline passes or termination is requested; system() returns one shared
 * instance.
 */
#include "platform/Clock.h"

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

void Clock::wait(int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    // Each round runs events for up to 10 ms and then sleeps 10 ms, so a termination request is
    // noticed within a round. With 0 milliseconds the loop does not run.
    while (!deadline.hasExpired() && !TerminationRequested()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

const Clock &Clock::system()
{
    static const Clock clock;
    return clock;
}
