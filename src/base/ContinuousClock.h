#pragma once

#include "base/Clock.h"

namespace tavlen {

// The system's monotonic clock; sleeps wake at once when their stop is requested.
class ContinuousClock final : public Clock {
public:
    Instant now() const override;
    bool sleepUntil(Instant deadline, std::stop_token stop) override;
};

}  // namespace tavlen
