/*
 * Writes timing lines to the file named by RUDODO_TRACE_FILE, and does nothing when that variable
 * is empty or unset. TraceMark appends a label with a monotonic time in milliseconds.
 * WatchForStalls starts a precise 4 ms timer and logs how late a tick came when it is more than 16
 * ms late.
 */
#include "diagnostics/BenchTrace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <ctime>

namespace {

constexpr int kWatchMs = 4;
constexpr double kFrameMs = 16;

const QString &traceFile()
{
    static const QString file = qEnvironmentVariable("RUDODO_TRACE_FILE");
    return file;
}

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

void append(const QByteArray &line)
{
    // The file is opened anew for each line, so nothing stays open between lines.
    QFile file(traceFile());
    if (file.open(QIODevice::Append))
        file.write(line);
}

} // namespace

void TraceMark(const char *what)
{
    if (traceFile().isEmpty())
        return;
    append(QByteArray(what) + ' ' + QByteArray::number(monotonicMs(), 'f', 3) + '\n');
}

void WatchForStalls(QObject *owner)
{
    if (traceFile().isEmpty())
        return;
    auto *timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceLastTick;
    sinceLastTick.start();
    QObject::connect(timer, &QTimer::timeout, owner, [last = sinceLastTick]() mutable {
        // Lateness is the time since the last tick minus the 4 ms interval: a tick 25 ms after the
        // one before is 21 ms late and gets logged.
        const double late = last.nsecsElapsed() / 1e6 - kWatchMs;
        last.restart();
        if (late > kFrameMs)
            append("stall " + QByteArray::number(late, 'f', 1) + ' ' +
                   QByteArray::number(monotonicMs(), 'f', 3) + '\n');
    });
    timer->start(kWatchMs);
}
