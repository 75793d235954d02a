#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// The bound of a wait for something that comes at once or after a few short intervals:
// only a hung test reaches it, however busy the machine.
constexpr int kHungTestMs = 30000;

// Lets events run until `done` holds or `milliseconds` have passed; answers `done`.
inline bool WaitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}
