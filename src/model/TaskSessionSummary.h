#pragma once

#include "base/Uuid.h"

#include <cstdint>
#include <string>

namespace tavlen {

// One task's line in a day's summary.
struct TaskSessionSummary {
    Uuid taskID;
    std::string taskTitle;
    std::int64_t totalMinutes = 0;  // sum of the focus minutes of the line's records
    std::int64_t sessionCount = 0;

    bool operator==(const TaskSessionSummary&) const = default;
};

}  // namespace tavlen
