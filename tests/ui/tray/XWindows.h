#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace tavlen::testing {

// The top-level windows of an X display as its user sees them, read over a connection of
// the test's own. Without a window manager an application's windows are the root's children.
class XWindows {
public:
    struct Window {
        std::uint32_t id = 0;
        QString title;  // _NET_WM_NAME
        // A normal window, as against a tool window such as the popup of a tray's item.
        bool ordinary = false;
        QRect geometry;
    };

    explicit XWindows(const QString& display);  // throws without a connection
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    // The windows mapped now, in stacking order.
    std::vector<Window> mapped() const;
    // Asks `window` to close, as the close button of its title bar does (WM_DELETE_WINDOW).
    void close(std::uint32_t window) const;

private:
    std::uint32_t atom(const char* name) const;

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
};

}  // namespace tavlen::testing
