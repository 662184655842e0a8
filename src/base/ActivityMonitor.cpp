/*
 * A mutex-guarded count that begin raises and end lowers, waking waitUntilIdle callers to recheck
 * it.
 */
#include "base/ActivityMonitor.h"

namespace tavlen {

void ActivityMonitor::begin() {
    std::lock_guard lock(mutex_);
    ++busy_;
}

void ActivityMonitor::end() {
    {
        std::lock_guard lock(mutex_);
        --busy_;
    }
    idle_.notify_all();
}

bool ActivityMonitor::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Counts below zero from extra end calls also count as idle.
    return idle_.wait_for(lock, timeout, [&] { return busy_ <= 0; });
}

int ActivityMonitor::busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

}  // namespace tavlen
