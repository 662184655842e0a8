#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/BreakType.h"
#include "model/Json.h"

#include <cstdint>
#include <string>

namespace tavlen {

// One element of "pomodoro_sessions.json", the focus-period file of earlier versions.
struct LegacyPomodoroSession {
    Uuid id;  // not kept: an imported session gets a new identifier
    Uuid taskID;
    std::string taskTitle;
    Date startTime;
    std::int64_t focusMinutes = 0;
    BreakType breakType = BreakType::shortBreak;

    bool operator==(const LegacyPomodoroSession&) const = default;

    Json toJson() const;
    // Every key is required. Throws JsonError.
    static LegacyPomodoroSession fromJson(const Json& json);
};

}  // namespace tavlen
