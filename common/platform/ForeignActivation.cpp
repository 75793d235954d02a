/*
 * Reports an active window once per id change, and only when its title lacks the program's own
 * title.
 */
#include "platform/ForeignActivation.h"

bool ForeignActivation::look(const std::optional<ActiveWindowInfo> &active)
{
    if (!active || active->id == m_last)
        return false;
    m_last = active->id;
    return !active->title.contains(m_ownTitle);
}
