#pragma once

#include <QDateTime>

// The time of day and the passing of time, as the programs' logic sees them. The programs
// use the system's clock; a test hands in one of its own that records or skips the waits.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const;

    // Lets pending events run while `milliseconds` pass. A program that a signal asks to
    // end stops waiting at once, so that it ends within moments; the caller looks at
    // TerminationRequested() before it goes on.
    virtual void wait(int milliseconds) const;

    // The system's clock.
    static const Clock &system();
};
