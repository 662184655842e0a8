#pragma once

#include <cstdint>

namespace tavlen {

// The stage a clocked-in timer is in and the seconds left of it. The remaining time goes
// below zero once the stage runs past its end: a stage never ends by itself.
struct TimerActivityState {
    enum class Stage { focusing, breakTime, longBreak };

    Stage stage = Stage::focusing;
    std::int64_t timeRemaining = 0;

    static TimerActivityState focusing(std::int64_t seconds) { return {Stage::focusing, seconds}; }
    static TimerActivityState breakTime(std::int64_t seconds) { return {Stage::breakTime, seconds}; }
    static TimerActivityState longBreak(std::int64_t seconds) { return {Stage::longBreak, seconds}; }

    bool isFocusing() const { return stage == Stage::focusing; }
    bool isBreak() const { return stage != Stage::focusing; }

    bool operator==(const TimerActivityState&) const = default;
};

}  // namespace tavlen
