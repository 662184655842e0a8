#pragma once

#include "base/ChildProcess.h"

#include <QString>

#include <memory>

namespace tavlen::testing {

// An X server of the test's own on a free display: an Xvfb started for it and stopped with it.
class XvfbDisplay {
public:
    XvfbDisplay();  // throws when the server does not start
    // ":N", for DISPLAY.
    const QString& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    QString name_;
};

}  // namespace tavlen::testing
