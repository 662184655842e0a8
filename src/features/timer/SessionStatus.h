#pragma once

#include "features/timer/TimerActivityState.h"

#include <cstdint>
#include <optional>

namespace tavlen {

// Where the timer is: clocked out, or clocked in with the stage it runs.
class SessionStatus {
public:
    SessionStatus() = default;  // clocked out

    static SessionStatus clockedOut() { return SessionStatus(); }
    static SessionStatus clockedIn(TimerActivityState activity) { return SessionStatus(activity); }
    static SessionStatus focusing(std::int64_t seconds) { return clockedIn(TimerActivityState::focusing(seconds)); }
    static SessionStatus breakTime(std::int64_t seconds) { return clockedIn(TimerActivityState::breakTime(seconds)); }
    static SessionStatus longBreak(std::int64_t seconds) { return clockedIn(TimerActivityState::longBreak(seconds)); }

    bool isClockedIn() const { return activity_.has_value(); }
    // The running stage, or null while clocked out.
    const TimerActivityState* activity() const { return activity_ ? &*activity_ : nullptr; }
    bool isFocusing() const { return activity_ && activity_->isFocusing(); }
    bool isBreak() const { return activity_ && activity_->isBreak(); }

    bool operator==(const SessionStatus&) const = default;

private:
    explicit SessionStatus(TimerActivityState activity) : activity_(activity) {}

    std::optional<TimerActivityState> activity_;
};

}  // namespace tavlen
