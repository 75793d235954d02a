#pragma once

#include "platform/ForeignActivation.h"

#include <QString>

#include <optional>

// The window the desktop has active, as the X11 window manager announces it
// (_NET_ACTIVE_WINDOW and its _NET_WM_NAME). nullopt where that is not available
// (another platform, no window manager).
std::optional<ActiveWindowInfo> CurrentActiveWindow();

// Asks the window manager to activate (raise and focus) a top-level window, as a pager or
// taskbar does (EWMH _NET_ACTIVE_WINDOW, source indication 2, with the server's current
// time): window managers that refuse an application's own request to steal the focus
// grant this one. Does nothing where X11 is not available.
void RequestActivation(quint64 windowId);
