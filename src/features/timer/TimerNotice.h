#pragma once

#include <cstdint>
#include <string>

namespace tavlen {

// A desktop notice the timer posts: what it says and the identifier that lets a later
// notice of the same kind replace it.
struct TimerNotice {
    std::string title;
    std::string body;
    std::string identifier;

    static TimerNotice focusComplete();
    // `seconds` of overtime, a positive multiple of 30; each gets an identifier of its own.
    static TimerNotice focusOvertime(std::int64_t seconds);
    static TimerNotice breakOvertime(std::int64_t seconds);
    static TimerNotice shortBreakStart();
    static TimerNotice longBreakStart();
    static TimerNotice focusStart();

    // "0分30秒", "1分", "60分": minutes and seconds, no hours.
    static std::string overtimeText(std::int64_t seconds);

    bool operator==(const TimerNotice&) const = default;
};

}  // namespace tavlen
