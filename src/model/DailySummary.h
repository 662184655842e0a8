#pragma once

#include "base/Date.h"
#include "model/TaskSessionSummary.h"

#include <cstdint>
#include <vector>

namespace tavlen {

// The work of one local day, per task.
struct DailySummary {
    Date date;  // local midnight starting the day
    std::vector<TaskSessionSummary> taskSummaries;
    std::int64_t totalFocusMinutes = 0;
    std::int64_t totalSessions = 0;

    bool operator==(const DailySummary&) const = default;
};

}  // namespace tavlen
