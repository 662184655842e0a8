#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace tavlen {

// A monotonic clock that effects sleep on; the application uses the system's
// continuous clock, which counts the time the computer was suspended, tests a manual one
// that they advance by hand.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    // Time since the clock's own origin.
    using Instant = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Blocks until `deadline` or until a stop is requested. True when the deadline was
    // reached, false when the sleep was cancelled.
    virtual bool sleepUntil(Instant deadline, std::stop_token stop) = 0;

    bool sleep(Duration duration, std::stop_token stop);

    // A thread that an effect starts to share its work tells the clock while it works, so
    // that a test's clock waits for it as for the effect's own thread before moving on.
    virtual void beginWork() {}
    virtual void endWork() {}
    // Calls `onTick` once per interval, the first one interval from now, on deadlines
    // that do not drift, until a stop is requested. Returns when stopped. `onTick` gets
    // the number of intervals that passed: 1, or more once after a wake from suspend, when
    // the missed deadlines are caught up in one call instead of a burst of them.
    void timer(Duration interval, std::stop_token stop, const std::function<void(std::int64_t intervals)>& onTick);
};

}  // namespace tavlen
