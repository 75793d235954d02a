/*
 * Keeps a top-level window's frame inside a screen area. placeNow shrinks and moves the window
 * once, using whatever frame size the window manager has given so far. PlaceFrameInside repeats
 * that on three timers, because the frame is known only later. KeypadColumn computes the keypad's
 * rectangle from the same kind of available area.
 */
#include "gui/WindowPlacement.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

void placeNow(QWidget *window, const QRect &available, Qt::Corner corner)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // The frame's extra width and height; these are zero while the window manager has not yet
    // framed the window.
    const QSize frameExtra = frame.size() - client.size();
    const QSize fitting(std::min(client.width(), available.width() - frameExtra.width()),
                        std::min(client.height(), available.height() - frameExtra.height()));
    if (fitting != client.size())
        window->resize(fitting.expandedTo(window->minimumSize()));
    const QSize frameSize = window->size() + frameExtra;
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    // QRect::right() is left + width − 1, hence the +1. Example: an area 1920 wide starting at 0
    // and a frame 800 wide give x = 1120.
    const int x = right ? available.right() + 1 - frameSize.width() : available.left();
    const int y = bottom ? available.bottom() + 1 - frameSize.height() : available.top();
    // For a top-level window, move() places the frame's top-left corner.
    window->move(std::max(x, available.left()), std::max(y, available.top()));
}

} // namespace

QRect KeypadColumn(const QRect &available)
{
    constexpr int kNarrowest = 300;
    constexpr int kWidest = 560; // the keypad's own size: 560 × 640
    // Example: an area 1920 wide gives 576, clamped to 560, and a height of 640. An area 1280 wide
    // gives 384 and a height of 438, limited by the area's height when that is smaller.
    const int width = std::clamp(available.width() * 3 / 10, kNarrowest, kWidest);
    const int height = std::min(available.height(), width * 640 / 560);
    return {available.right() + 1 - width, available.bottom() + 1 - height, width, height};
}

void PlaceFrameInside(QWidget *window, const QRect &available, Qt::Corner corner)
{
    placeNow(window, available, corner);
    // The window is the timers' context: they never fire after it is gone.
    for (int delayMs : {50, 300, 1000}) {
        QTimer::singleShot(delayMs, window, [window, available, corner] {
            // Skips a window that is hidden, maximised or full screen by the time the timer fires.
            if (window->isVisible() && !window->isMaximized() && !window->isFullScreen())
                placeNow(window, available, corner);
        });
    }
}
