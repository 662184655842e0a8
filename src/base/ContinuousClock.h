#pragma once

#include "base/Clock.h"

namespace tavlen {

// The system's clock since boot, suspended time included (CLOCK_BOOTTIME): a countdown
// that sleeps on it wakes on time after the computer was suspended, where one on
// steady_clock would stand still for the length of the suspend. Sleeps wake at once when
// their stop is requested.
class ContinuousClock final : public Clock {
public:
    Instant now() const override;
    bool sleepUntil(Instant deadline, std::stop_token stop) override;
};

}  // namespace tavlen
