/*
 * Draws a band's running text through the X connection Qt already holds. create() checks the
 * screen's visual, makes a graphics context and hands both to the constructor, which adds a child
 * window to the top-level window. setPicture uploads the text's image once into a server pixmap,
 * and setGeometry and setVisible place and show the child window. moveTextTo and drawText then
 * only ask the server to copy the visible slice of that pixmap and to clear the uncovered
 * background. m_left is updated even while nothing can be drawn, so the next full redraw starts at
 * the latest position.
 */
#include "gui/ServerScroller.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

constexpr int kLargestPixmapSide = 32767; // X11 coordinates are 16-bit

} // namespace

struct ServerScroller::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t parent = 0;
    xcb_visualid_t visual = 0;
    uint8_t depth = 0;
    xcb_gcontext_t gc = 0;
};

std::unique_ptr<ServerScroller> ServerScroller::create(QWidget *topLevel)
{
    // Without a Qt GUI application, or on a platform other than X11, the native interface is null
    // and create() returns nullptr.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !topLevel)
        return nullptr;
    // Only the connection's first screen is used.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The picture is sent as 32-bit pixels 0xRRGGBB: only a 24-bit true-colour screen
    // with the usual masks takes them as they are.
    const xcb_visualtype_t *visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != screen->root_depth)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                visual = visuals.data;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // The pixel bytes are sent exactly as they lie in the QImage, so the server must also read
    // image bytes least significant first.
    if (!visual || screen->root_depth != 24 || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;

    auto x = std::make_unique<Connection>();
    x->connection = connection;
    // winId() gives the widget's native window id and creates the native window if it has none
    // yet.
    x->parent = static_cast<xcb_window_t>(topLevel->winId());
    x->visual = screen->root_visual;
    x->depth = screen->root_depth;
    x->gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0; // a copy needs no answer
    xcb_create_gc(connection, x->gc, x->parent, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return std::unique_ptr<ServerScroller>(new ServerScroller(std::move(x)));
}

ServerScroller::ServerScroller(std::unique_ptr<Connection> connection) : m_x(std::move(connection))
{
    xcb_connection_t *c = m_x->connection;
    m_window = xcb_generate_id(c);
    // The window selects no events: clicks reach the program's window beneath.
    const uint32_t values[] = {0, 0};
    // The window starts as a 1×1 window at the origin with no border and a background pixel of 0.
    // setGeometry gives it its real place, and setPicture sets the band's colour.
    xcb_create_window(c, m_x->depth, m_window, m_x->parent, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_x->visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_flush(c);
}

ServerScroller::~ServerScroller()
{
    xcb_connection_t *c = m_x->connection;
    xcb_destroy_window(c, m_window);
    if (m_pixmap)
        xcb_free_pixmap(c, m_pixmap);
    xcb_free_gc(c, m_x->gc);
    xcb_flush(c);
}

bool ServerScroller::setPicture(const QImage &picture, const QColor &background)
{
    xcb_connection_t *c = m_x->connection;
    // Besides oversized pictures, a null image is refused; in either case the pixmap already held
    // stays as it was.
    if (picture.width() > kLargestPixmapSide || picture.height() > kLargestPixmapSide || picture.isNull())
        return false;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    if (m_pixmap)
        xcb_free_pixmap(c, m_pixmap);
    m_pixmap = xcb_generate_id(c);
    // The pixmap has the window's depth, so copying it into the window in drawText needs no
    // conversion.
    xcb_create_pixmap(c, m_x->depth, m_pixmap, m_x->parent, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    // Sent in bands of rows that fit into one request.
    const uint32_t longestRequest = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowBytes = int(pixels.bytesPerLine());
    // At least one row is sent per request, even when a single row exceeds the computed length.
    const int rowsPerRequest = std::max(1, int(longestRequest / uint32_t(rowBytes)));
    for (int top = 0; top < pixels.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, pixels.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, m_x->gc, uint16_t(pixels.width()),
                      uint16_t(rows), 0, int16_t(top), 0, m_x->depth, uint32_t(rows * rowBytes),
                      pixels.constScanLine(top));
    }
    // The band's colour becomes a 0xRRGGBB pixel to match the visual checked in create(); alpha is
    // dropped.
    const uint32_t backgroundPixel = background.rgb() & 0xffffff;
    xcb_change_window_attributes(c, m_window, XCB_CW_BACK_PIXEL, &backgroundPixel);
    m_pictureSize = pixels.size();
    // Width and height 0 clear the window out to its far edges, so the new background shows
    // everywhere before the text is drawn again.
    xcb_clear_area(c, 0, m_window, 0, 0, 0, 0);
    drawText(m_left, true);
    xcb_flush(c);
    return true;
}

void ServerScroller::setGeometry(const QRect &place)
{
    // An empty rectangle is ignored and the previous place is kept.
    if (place == m_place || place.isEmpty())
        return;
    m_place = place;
    const uint32_t values[] = {uint32_t(place.x()), uint32_t(place.y()), uint32_t(place.width()),
                               uint32_t(place.height())};
    xcb_configure_window(m_x->connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(m_x->connection);
}

void ServerScroller::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    xcb_connection_t *c = m_x->connection;
    if (visible) {
        xcb_map_window(c, m_window);
        // Raised above its sibling windows within the top-level window.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Nothing drawn while the window was unmapped shows, so the text is drawn whole.
        drawText(m_left, true);
    } else {
        xcb_unmap_window(c, m_window);
    }
    xcb_flush(c);
}

void ServerScroller::moveTextTo(int left)
{
    // An unchanged position sends nothing to the server.
    if (left == m_left)
        return;
    drawText(left, false);
    xcb_flush(m_x->connection);
}

void ServerScroller::drawText(int left, bool whole)
{
    xcb_connection_t *c = m_x->connection;
    const int oldLeft = m_left;
    m_left = left;
    // m_left has already taken the new position, so a later whole redraw uses it even when this
    // call draws nothing.
    if (!m_visible || !m_pixmap || m_place.isEmpty())
        return;
    // The text runs left; a step to the right is a new round or a restart, after which
    // nothing of what was drawn before may stay.
    const bool afresh = whole || left > oldLeft;
    const int bandWidth = m_place.width();
    const int height = std::min(m_pictureSize.height(), m_place.height());
    // The part of the picture that shows, copied from the server's own copy of it.
    const int from = std::max(0, -left);
    const int to = std::max(0, left);
    const int width = std::min(m_pictureSize.width() - from, bandWidth - to);
    if (width > 0)
        xcb_copy_area(c, m_pixmap, m_window, m_x->gc, int16_t(from), 0, int16_t(to), 0, uint16_t(width),
                      uint16_t(height));
    // Background left of the text (after a new start) and right of it: what the text's end
    // left behind, or all of it after a new start.
    if (afresh && to > 0)
        xcb_clear_area(c, 0, m_window, 0, 0, uint16_t(std::min(to, bandWidth)), 0);
    // Example: picture 200 wide, band 800 wide, oldLeft 400, left 396. clearFrom is 596 and
    // clearTo is min(800, 600) = 600, so only the 4 columns the text's end uncovered are cleared.
    const int clearFrom = std::max(0, left + m_pictureSize.width());
    const int clearTo = afresh ? bandWidth : std::min(bandWidth, oldLeft + m_pictureSize.width());
    if (clearTo > clearFrom)
        xcb_clear_area(c, 0, m_window, int16_t(clearFrom), 0, uint16_t(clearTo - clearFrom), 0);
}
