#pragma once

#include "base/ChildProcess.h"
#include "support/OutputDrain.h"

#include <QDBusConnection>
#include <QString>

#include <map>
#include <memory>
#include <string>

namespace tavlen::testing {

class PrivateSessionBus;

// An accessibility bus of the test's own, as a screen reader finds it: the desktop's bus
// launcher started on the test's session bus, and a connection to the bus it hands out.
// The launcher is stopped and both connections closed with it.
class PrivateAccessibilityBus {
public:
    // `environment` is the launcher's (display, home, runtime folder); its session bus is
    // `sessionBus`. Waits a bounded time for the launcher; throws, with what it printed,
    // when it does not serve the bus in time.
    PrivateAccessibilityBus(const PrivateSessionBus& sessionBus, std::map<std::string, std::string> environment);
    ~PrivateAccessibilityBus();
    PrivateAccessibilityBus(const PrivateAccessibilityBus&) = delete;
    PrivateAccessibilityBus& operator=(const PrivateAccessibilityBus&) = delete;

    // The connection to the accessibility bus, for an AccessibilityTree.
    QDBusConnection connection() const;

private:
    std::unique_ptr<ChildProcess> launcher_;
    std::unique_ptr<OutputDrain> launcherOutput_;
    QString sessionName_;
    QString accessibilityName_;
};

}  // namespace tavlen::testing
