#pragma once

#include "base/Frozen.h"
#include "base/Uuid.h"
#include "features/tasks/TaskFilter.h"
#include "features/tasks/TasksFeature.h"
#include "model/TaskCollection.h"

#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// What the task list shows of the tasks state, selected without copying the list. A view
// compares it with the slice it last showed before doing any work, so an action that left
// the list alone (every tick of the timer) costs it two pointer comparisons.
struct TaskListSlice {
    Frozen<TaskCollection> tasks;
    TaskFilter filter = TaskFilter::active;
    std::optional<Uuid> focusedTaskID;
    Frozen<std::string> vaultPath;
    std::optional<TasksFeature::PendingSwitch> pendingSwitch;

    static TaskListSlice select(const TasksFeature::State& state);

    // The tasks the filter lets through, in list order.
    std::vector<TavlenTask> shownTasks() const;
    // The title of the task a pending switch leaves, "Previous Task" once it is gone.
    std::optional<std::string> previousTaskTitle() const;

    bool operator==(const TaskListSlice&) const = default;
};

}  // namespace tavlen
