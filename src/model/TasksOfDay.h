#pragma once

#include "base/Date.h"
#include "model/TavlenTask.h"

#include <vector>

namespace tavlen {

// The tasks whose notes the assistant's and the server's `get_task_notes_by_date` show for
// one day, in stored order: a started task whose status is asked for (`completed`,
// `inProgress`) when it was completed within the day, or when it carries notes.
//
// The two sides differ in what decides between the two, passed as DayBy, and in linked tasks:
// - the assistant goes by the completion time: a task that has one is shown when it falls on
//   the day, one without it when it has notes, whatever its status says;
// - the server goes by the status: a completed task when its completion time falls on the
//   day, an in-progress one when it has notes; and it shows every task linked to a note on
//   every day, whatever its status and the two flags (`linkedEveryDay`).
class TasksOfDay {
public:
    enum class DayBy { completionTime, status };

    struct Options {
        bool completed = true;
        bool inProgress = true;
        DayBy dayBy = DayBy::completionTime;
        bool linkedEveryDay = false;
    };

    // The day runs from `start` (included) to `end` (excluded). The pointers are into `tasks`.
    static std::vector<const TavlenTask*> selected(const std::vector<TavlenTask>& tasks, Date start, Date end,
                                                   const Options& options);
};

}  // namespace tavlen
