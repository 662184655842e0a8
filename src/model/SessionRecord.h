#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/Json.h"
#include "model/SessionType.h"
#include "model/WorkActivity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// One stretch of work on a task or on no task. Running while it has no end.
struct SessionRecord {
    Uuid id;
    std::optional<Uuid> taskID = std::nullopt;  // absent: the session belongs to no task
    std::string taskTitle;       // the title the session is shown under
    Date startTime;
    std::optional<Date> endTime = std::nullopt;
    SessionType sessionType;
    std::vector<WorkActivity> activities;  // in the order they were attached

    bool operator==(const SessionRecord&) const = default;

    // Whole minutes from start to end (or to `now` while running), cut toward zero, at
    // least 1; saturates at the 64-bit limit for dates far outside any real session.
    std::int64_t durationMinutes(Date now) const;
    // A pomodoro's own focus minutes whatever the times say; else durationMinutes.
    std::int64_t focusMinutes(Date now) const;
    bool isCompleted() const { return endTime.has_value(); }

    // Absent taskID and endTime are left out, never null. Throws JsonError for a date
    // JSON cannot hold (NaN, infinity).
    Json toJson() const;
    // Requires id, taskTitle, startTime, sessionType and activities; taskID and endTime
    // may be missing or null. Throws JsonError otherwise.
    static SessionRecord fromJson(const Json& json);
};

}  // namespace tavlen
