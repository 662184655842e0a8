#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/Json.h"
#include "model/WorkActivity.h"

#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// One element of "work_sessions.json", the session file of earlier versions.
struct LegacyWorkSession {
    Uuid id;
    std::optional<Uuid> taskID = std::nullopt;
    std::string taskTitle;
    Date startTime;
    std::optional<Date> endTime = std::nullopt;
    std::vector<WorkActivity> activities;

    bool operator==(const LegacyWorkSession&) const = default;

    Json toJson() const;
    // taskID and endTime may be missing or null; the rest is required. Throws JsonError.
    static LegacyWorkSession fromJson(const Json& json);
};

}  // namespace tavlen
