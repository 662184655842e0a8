#pragma once

#include "base/ManualExecutor.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavlen::testing {

// Installs a manual main loop for the test's lifetime and pumps it on request, so that
// work posted to the main thread (listeners of shared values) runs on the test's thread.
class MainLoop {
public:
    MainLoop();
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Pumps until `condition` holds; false when `timeout` passed first.
    bool runUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    std::shared_ptr<ManualExecutor> executor_;
};

}  // namespace tavlen::testing
