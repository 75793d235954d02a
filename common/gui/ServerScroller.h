#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

class QWidget;

// Lets the X server draw a band's running text: a window over the band's place in the
// top-level window, and the text's picture held by the server. A frame of the animation is
// one small request that copies the part of the picture that shows into the window, so the
// program neither paints nor uploads anything while the text runs. Pointer events pass
// through to the program's own window.
class ServerScroller
{
public:
    // Over `topLevel`'s native window; nullptr where that cannot be done (no X11, a screen
    // that is not 24-bit true colour).
    static std::unique_ptr<ServerScroller> create(QWidget *topLevel);
    ~ServerScroller();
    ServerScroller(const ServerScroller &) = delete;
    ServerScroller &operator=(const ServerScroller &) = delete;

    // The text's picture (opaque) and the band's background; false when the server cannot
    // hold a picture that wide.
    bool setPicture(const QImage &picture, const QColor &background);
    // The band's place in the top-level window, in device pixels.
    void setGeometry(const QRect &place);
    void setVisible(bool visible);
    // Puts the left edge of the text at `left` device pixels from the band's left edge.
    void moveTextTo(int left);

private:
    struct Connection;
    explicit ServerScroller(std::unique_ptr<Connection> connection);
    void drawText(int left, bool whole);

    std::unique_ptr<Connection> m_x;
    uint32_t m_window = 0;
    uint32_t m_pixmap = 0;
    QSize m_pictureSize;
    QRect m_place;
    int m_left = 0;
    bool m_visible = false;
};
