/*
 * Talks to the X server over Qt's XCB connection to activate a window, end its launch's startup
 * notification, and detect a compositing manager. atom and rootOf each wait for one reply and free
 * it with free, as XCB replies require; message only fills a local event.
 */
#include "x11_window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace ulvex {

namespace {

// only_if_exists is 0, so the atom is created if the server lacks it; no reply gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!reply) return XCB_WINDOW_NONE;
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

// Null when the application is not on X11, which makes both public functions return false.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The last "_TIME" counts, and the digits after it are the time: "x_TIME12345" gives 12345.
// Without the marker or digits, from_chars leaves XCB_CURRENT_TIME.
uint32_t userTime(const std::string& startupId) {
    const size_t at = startupId.rfind("_TIME");
    uint32_t time = XCB_CURRENT_TIME;
    if (at != std::string::npos) std::from_chars(startupId.data() + at + 5, startupId.data() + startupId.size(), time);
    return time;
}

// Zero-initialised, so the data bytes a caller leaves unset go out as zeros.
xcb_client_message_event_t message(xcb_window_t window, xcb_atom_t type) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    return event;
}

}  // namespace

bool activateOnX11(QWidget& window, const std::string& startupId) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE) return false;

    // _NET_ACTIVE_WINDOW from an application (source 1), at the time of the user's action.
    xcb_client_message_event_t activate = message(id, atom(connection, "_NET_ACTIVE_WINDOW"));
    activate.data.data32[0] = 1;
    activate.data.data32[1] = userTime(startupId);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&activate));

    // The startup-notification "remove" message, sent to the root in pieces of 20 bytes.
    std::string quoted;
    for (const char c : startupId) {
        // Quotes and backslashes are escaped so the ID stays one quoted value in the message text.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    const std::string text = "remove: ID=\"" + quoted + "\"";
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // offset may equal the size so the NUL always goes out. A 25-character text is sent as 20
    // bytes, then 6. A 40-character text is sent as 20, 20, then a piece holding only the NUL.
    for (size_t offset = 0; offset <= text.size(); offset += 20) {
        xcb_client_message_event_t piece = message(id, offset == 0 ? begin : more);
        piece.format = 8;
        const size_t length = std::min<size_t>(20, text.size() + 1 - offset);  // the last piece carries the NUL
        std::memcpy(piece.data.data8, text.c_str() + offset, length);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&piece));
    }
    // xcb_send_event only queues the events; the flush sends them before returning.
    xcb_flush(connection);
    return true;
}

// Only screen 0's selection is asked about, so other screens are not checked.
bool x11Composited() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return false;
    // The compositing manager of screen 0 owns the selection _NET_WM_CM_S0.
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!reply) return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

}  // namespace ulvex
