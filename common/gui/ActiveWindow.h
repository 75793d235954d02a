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
