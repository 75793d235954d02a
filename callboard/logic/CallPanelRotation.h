#pragma once

#include "DisplaySnapshot.h"

#include <optional>

// The call panel's cycle, one tick a second: it takes the next recent call, shows it for
// "CALL TIME" ticks and hides it for one, then takes the next.
class CallPanelRotation
{
public:
    // A refresh brings new recent calls and hides the panel, whose digits it has emptied:
    // the next tick starts a new cycle and draws the next entry at once, rather than
    // showing an empty panel until the running cycle ends. This holds as well for the first
    // call of an idle display, whose cycle runs on without anything to show.
    void setRecentCalls(const QList<RecentCall> &recent);

    struct Tick
    {
        std::optional<RecentCall> draw; // a new entry to draw into the panel
        bool visible = false;           // whether the panel shows after this tick
        bool resetColon = false;        // the panel was just hidden: the clock shows ":"
    };
    // `callTime` is the numeric value of "CALL TIME"; 0 or less counts as 3.
    Tick tick(long long callTime);

private:
    QList<RecentCall> m_recent;
    int m_rotationIndex = 0;
    int m_panelCounter = 0;
    bool m_visible = false;
};
