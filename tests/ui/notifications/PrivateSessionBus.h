#pragma once

#include "base/ChildProcess.h"

#include <QString>

#include <memory>

namespace tavlen::testing {

// A D-Bus session bus of the test's own: a dbus-daemon started for it and stopped with it.
class PrivateSessionBus {
public:
    PrivateSessionBus();  // throws when the daemon does not start
    const QString& address() const { return address_; }

private:
    std::unique_ptr<ChildProcess> daemon_;
    QString address_;
};

}  // namespace tavlen::testing
