#pragma once

#include <QString>

#include <optional>

// The window the desktop has active: its window id and title.
struct ActiveWindowInfo
{
    quint64 id = 0;
    QString title;
};

// The rule behind keeping our windows in front: it acts once each time the desktop's
// active window changes to a window of another program (one whose title does not hold
// ours), never again for the same window, so that staff who chose a window keep it.
class ForeignActivation
{
public:
    explicit ForeignActivation(QString ownTitle) : m_ownTitle(std::move(ownTitle)) {}

    // Looks at the active window; true when another program's window has become active
    // since the last look.
    bool look(const std::optional<ActiveWindowInfo> &active);

private:
    QString m_ownTitle;
    std::optional<quint64> m_last;
};
