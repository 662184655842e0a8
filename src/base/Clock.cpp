/*
 * Builds sleep and a periodic timer that does not drift on top of the virtual now and sleepUntil,
 * so the real clock and the manual one both get them.
 */
#include "base/Clock.h"

#include <algorithm>

namespace tavlen {

bool Clock::sleep(Duration duration, std::stop_token stop) {
    return sleepUntil(now() + duration, std::move(stop));
}

void Clock::timer(Duration interval, std::stop_token stop,
                  const std::function<void(std::int64_t intervals)>& onTick) {
    if (interval <= Duration::zero()) return;
    auto next = now() + interval;
    while (!stop.stop_requested() && sleepUntil(next, stop)) {
        if (stop.stop_requested()) return;
        const auto late = std::max(now() - next, Duration::zero());
        // Example: an interval of 10 s and a wake 25 s late give 1 + 2 = 3 intervals, and next
        // moves 30 s, past now.
        const std::int64_t intervals = 1 + late / interval;
        onTick(intervals);
        next += interval * intervals;
    }
}

}  // namespace tavlen
