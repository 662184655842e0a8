#include "base/Clock.h"

namespace tavlen {

bool Clock::sleep(Duration duration, std::stop_token stop) {
    return sleepUntil(now() + duration, std::move(stop));
}

void Clock::timer(Duration interval, std::stop_token stop, const std::function<void()>& onTick) {
    auto next = now() + interval;
    while (!stop.stop_requested() && sleepUntil(next, stop)) {
        if (stop.stop_requested()) return;
        onTick();
        next += interval;
    }
}

}  // namespace tavlen
