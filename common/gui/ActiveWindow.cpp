/*
 * Reads and changes the active top-level window through EWMH properties over the X11 connection
 * that Qt already holds. Both entry points return quietly when there is no QX11Application
 * interface. Atoms are interned on each call, and property replies are freed through unique_ptr
 * with free.
 */
#include "gui/ActiveWindow.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <memory>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so an atom the server does not know comes back as XCB_ATOM_NONE instead
    // of being created.
    const auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // Reads at most 1024 32-bit units from offset 0 without deleting the property, so a longer
    // value is cut off.
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    // A failed request gives an empty array, which callers treat as absent.
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

std::optional<ActiveWindowInfo> CurrentActiveWindow()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Only the first screen's root window is used.
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const QByteArray active =
        property(connection, root, atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // Fewer bytes than one window id means the property is absent or empty, for example when no
    // window manager sets it.
    if (active.size() < int(sizeof(xcb_window_t)))
        return std::nullopt;
    ActiveWindowInfo info;
    // The first 32-bit value of the property is the active window's id.
    info.id = *reinterpret_cast<const xcb_window_t *>(active.constData());
    info.title =
        QString::fromUtf8(property(connection, static_cast<xcb_window_t>(info.id),
                                   atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING")));
    return info;
}

void RequestActivation(quint64 windowId)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // Window id 0 is never sent.
    if (!connection || windowId == 0)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(windowId);
    message.type = atom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source indication: a pager, on behalf of the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0; // no window of ours is active
    // The message goes to the root window with both substructure masks, which is how EWMH client
    // messages reach the window manager.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushing sends the request at once, since nothing here waits on a reply that would flush it.
    xcb_flush(connection);
}
