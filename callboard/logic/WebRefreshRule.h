#pragma once

// When the station asks the notifier to publish the queue page again, counted in ticks of
// the display's clock (one a second): at the 11th tick after the display opened or after a
// batch of codes changed the list, and then every 120 ticks.
class WebRefreshRule
{
public:
    // A batch of codes changed the list: the page follows soon.
    void batchApplied() { m_ticks = kAfterChange; }

    // One tick of the clock; true when the page is due now.
    bool tick()
    {
        const bool due = m_ticks > kLastQuietTick;
        if (due)
            m_ticks = 0;
        ++m_ticks;
        return due;
    }

private:
    static constexpr int kAfterChange = 110;
    static constexpr int kLastQuietTick = 119;
    int m_ticks = kAfterChange;
};
