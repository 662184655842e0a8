#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavlen {

// Counts the effect threads that are doing work, as opposed to sleeping on a manual
// clock or finished. Tests wait for it to fall to zero so that advancing a manual
// clock is deterministic: each due sleeper has done its work before time moves on.
class ActivityMonitor {
public:
    void begin();
    void end();
    // True when no thread was busy before the timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    int busy() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int busy_ = 0;
};

}  // namespace tavlen
