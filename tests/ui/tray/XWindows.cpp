/*
 * Reads the top-level windows of an X display over an xcb connection that the constructor opens
 * and the destructor closes, and asks a window to close with a client message. Every query sends a
 * request and waits for its reply at once. Each reply goes through owned, so free releases it on
 * every return path. mapped interns its atoms on each call, lists the root's children and keeps
 * the viewable ones, reading a title, a type and a geometry for each. close interns the
 * WM_PROTOCOLS atoms and sends the event straight to the window.
 */
#include "ui/tray/XWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tavlen::testing {

namespace {
// xcb's replies are malloc'ed.
template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// Deduces the reply type so callers need not name it; a null reply gives an empty pointer, which
// every caller tests before use.
template <class Reply>
XReply<Reply> owned(Reply* reply) {
    return XReply<Reply>(reply, &std::free);
}
}  // namespace

XWindows::XWindows(const QString& display) {
    int screen = 0;
    // xcb_connect fills `screen` with the screen part of the display name, for example 1 for
    // ":3.1", and 0 when the name has none.
    connection_ = xcb_connect(display.toUtf8().constData(), &screen);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected; the destructor will not run after a throw from the constructor.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("no connection to the X display " + display.toStdString());
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && roots.rem > 0; ++i) xcb_screen_next(&roots);
    root_ = roots.data->root;
}

XWindows::~XWindows() { xcb_disconnect(connection_); }

// only_if_exists is 0, so the server creates an atom it does not know; a failed request gives
// XCB_ATOM_NONE.
std::uint32_t XWindows::atom(const char* name) const {
    const auto reply = owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<XWindows::Window> XWindows::mapped() const {
    // Each atom costs one round trip, repeated on every call.
    const xcb_atom_t name = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    std::vector<Window> windows;
    // The root's children come back in stacking order, bottom first.
    const auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t id = children[i];
        const auto attributes =
            owned(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr));
        // Skips unmapped windows, windows with an unmapped ancestor, and windows whose attributes
        // cannot be read, such as one destroyed between the tree query and this one.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        Window window;
        window.id = id;
        const auto title = owned(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, id, name, utf8, 0, 1024), nullptr));
        if (title) {
            window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title.get())),
                                             xcb_get_property_value_length(title.get()));
        }
        // The types are in the order the application prefers them; a window without any is
        // a normal one.
        const auto types = owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, id, type, XCB_ATOM_ATOM, 0, 32), nullptr));
        // At least one whole atom is needed to count as typed; the request reads up to 32 atoms.
        const bool typed = types && xcb_get_property_value_length(types.get()) >= int(sizeof(xcb_atom_t));
        // Only the first atom decides: a type list that starts with UTILITY and then names NORMAL
        // gives false.
        window.ordinary = !typed || *static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get())) == normal;
        const auto geometry = owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr));
        // The position is relative to the parent, which is the root here; without a reply the
        // geometry stays an empty QRect.
        if (geometry) window.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        windows.push_back(window);
    }
    return windows;
}

void XWindows::close(std::uint32_t window) const {
    // Value-initialised, so the unused data words and fields are zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With no propagation and an empty event mask, the X server delivers the event to the client
    // that created the window.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Nothing waits for a reply here, so the flush is what makes the request leave now.
    xcb_flush(connection_);
}

}  // namespace tavlen::testing
