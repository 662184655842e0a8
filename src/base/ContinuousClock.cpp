#include "base/ContinuousClock.h"

#include <condition_variable>
#include <mutex>

namespace tavlen {

Clock::Instant ContinuousClock::now() const {
    return std::chrono::duration_cast<Instant>(std::chrono::steady_clock::now().time_since_epoch());
}

bool ContinuousClock::sleepUntil(Instant deadline, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    // Never woken but by the stop token: returns at the deadline or on stop.
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace tavlen
