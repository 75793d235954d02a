#include "CallPanelRotation.h"

namespace {

constexpr int kLastEntry = 59;
constexpr long long kDefaultCallTime = 3;

} // namespace

void CallPanelRotation::setRecentCalls(const QList<RecentCall> &recent)
{
    m_recent = recent;
    // Shown, or idle past the start of a cycle (no calls until now): either way the next
    // tick would show a panel whose digits the refresh emptied.
    if (m_visible || m_panelCounter > 1) {
        m_visible = false;
        m_panelCounter = 1;
    }
}

CallPanelRotation::Tick CallPanelRotation::tick(long long callTime)
{
    Tick result;
    const bool haveRecent = !m_recent.isEmpty();
    if (haveRecent && !m_visible && m_panelCounter <= 1) {
        int entry = 0;
        for (int index = m_rotationIndex; index <= kLastEntry && index < m_recent.size(); ++index) {
            if (m_recent[index].digits != u"000") {
                entry = index;
                break;
            }
        }
        result.draw = m_recent[entry];
        m_rotationIndex = entry + 1;
        if (m_rotationIndex >= kLastEntry)
            m_rotationIndex = 0;
    }

    if (callTime <= 0)
        callTime = kDefaultCallTime;
    if (callTime < m_panelCounter) {
        m_panelCounter = 0;
        m_visible = false;
        result.resetColon = true;
    } else if (m_panelCounter > 0) {
        m_visible = haveRecent;
    }
    ++m_panelCounter;
    result.visible = m_visible;
    return result;
}
