#pragma once

#include <QString>

#include <optional>

// The window the desktop has active, as the X11 window manager announces it
// (_NET_ACTIVE_WINDOW and its _NET_WM_NAME). nullopt where that is not available
// (another platform, no window manager).
struct ActiveWindowInfo
{
    quint64 id = 0;
    QString title;
};
std::optional<ActiveWindowInfo> CurrentActiveWindow();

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

// Asks the window manager to activate (raise and focus) a top-level window, as a pager or
// taskbar does (EWMH _NET_ACTIVE_WINDOW, source indication 2, with the server's current
// time): window managers that refuse an application's own request to steal the focus
// grant this one. Does nothing where X11 is not available.
void RequestActivation(quint64 windowId);
