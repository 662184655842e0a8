/*
 * Builds the tray label from a session status: a stage symbol plus, while a timer activity exists,
 * its remaining time as minutes and seconds, with overtime marked by a leading plus.
 */
#include "features/app/MenuBarLabel.h"

#include <cstdio>

namespace tavlen {

MenuBarLabel MenuBarLabel::of(const SessionStatus& status) {
    const TimerActivityState* activity = status.activity();
    if (!activity) return {"timer", ""};
    return {activity->isFocusing() ? "brain.head.profile" : "cup.and.saucer.fill", formatTime(activity->timeRemaining)};
}

std::string MenuBarLabel::formatTime(std::int64_t remainingSeconds) {
    // Unsigned, so that the most negative value has a magnitude too.
    const bool overtime = remainingSeconds < 0;
    // Negated in unsigned arithmetic: -75 becomes 75, which prints as "+1:15".
    const std::uint64_t magnitude =
        overtime ? 0 - static_cast<std::uint64_t>(remainingSeconds) : static_cast<std::uint64_t>(remainingSeconds);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu:%02llu", overtime ? "+" : "",
                  static_cast<unsigned long long>(magnitude / 60), static_cast<unsigned long long>(magnitude % 60));
    return text;
}

}  // namespace tavlen
