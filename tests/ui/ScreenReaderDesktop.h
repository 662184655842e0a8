#pragma once

#include "base/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/PrivateAccessibilityBus.h"
#include "ui/calendar/AccessibilityTree.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/XvfbDisplay.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavlen::testing {

// A desktop of the test's own, as a screen reader finds it: an X server, a session bus, an
// accessibility bus and a home folder, none shared with the machine or another test. The
// application launched on it keeps its data and configuration under that home.
class ScreenReaderDesktop {
public:
    // Throws when a part does not start; each waits a bounded time.
    ScreenReaderDesktop();

    // The session bus the application is given, for the desktop's services a test plays.
    const QString& sessionBusAddress() const { return bus_.address(); }
    // The home folder; the application reads and writes under data/ and config/ in it.
    const TempDir& home() const { return home_; }
    // What the screen reader sees of the desktop's applications.
    const AccessibilityTree& tree() const { return *tree_; }

    // Starts the built application on this desktop with accessibility on, with `arguments`
    // (`--mcp` starts an MCP client's server process, which forwards to the application). A
    // process still running when the result is destroyed is stopped within a bounded grace.
    std::unique_ptr<ChildProcess> launch(std::vector<std::string> arguments = {}) const;

private:
    std::map<std::string, std::string> environment() const;

    PrivateSessionBus bus_;
    XvfbDisplay display_;
    TempDir home_;
    std::unique_ptr<PrivateAccessibilityBus> accessibility_;
    std::unique_ptr<AccessibilityTree> tree_;
};

}  // namespace tavlen::testing
