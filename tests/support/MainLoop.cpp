/*
 * Installs its own ManualExecutor as the main thread's executor and pumps it from `runUntil`. The
 * destructor installs a fresh, empty executor in its place.
 */
#include "support/MainLoop.h"

#include "base/MainThread.h"

namespace tavlen::testing {

MainLoop::MainLoop() : executor_(std::make_shared<ManualExecutor>()) { MainThread::install(executor_); }

MainLoop::~MainLoop() { MainThread::install(std::make_shared<ManualExecutor>()); }

bool MainLoop::runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The condition is checked before the deadline. So it is always tested at least once, and
        // it answers true whenever it already holds.
        if (std::chrono::steady_clock::now() > deadline) return false;
        executor_->waitForJob(20ms);
        executor_->runUntilIdle();
    }
    return true;
}

}  // namespace tavlen::testing
