#pragma once

#include "features/timer/SessionStatus.h"

#include <cstdint>
#include <string>

namespace tavlen {

// What the tray item shows of the timer: a symbol for the stage and, while clocked in,
// the time left of it.
struct MenuBarLabel {
    std::string symbol;  // "timer", "brain.head.profile" or "cup.and.saucer.fill"
    std::string time;    // empty while clocked out

    bool operator==(const MenuBarLabel&) const = default;

    static MenuBarLabel of(const SessionStatus& status);
    // "25:00", "0:59", "100:00"; overtime (below zero) as "+1:15".
    static std::string formatTime(std::int64_t remainingSeconds);
};

}  // namespace tavlen
