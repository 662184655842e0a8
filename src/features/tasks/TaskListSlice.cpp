/*
 * Builds the task list's slice from the feature state and answers what its view asks of it: which
 * tasks the current filter lets through, and which title the pending switch's memo prompt names.
 */
#include "features/tasks/TaskListSlice.h"

namespace tavlen {

TaskListSlice TaskListSlice::select(const TasksFeature::State& state) {
    return {state.tasks.current(), state.taskFilter, state.currentFocusedTaskID, state.obsidianVaultPath.current(),
            state.pendingSwitch};
}

std::vector<TavlenTask> TaskListSlice::shownTasks() const {
    std::vector<TavlenTask> shown;
    for (const auto& task : *tasks) {
        if (shows(filter, task)) shown.push_back(task);
    }
    return shown;
}

std::optional<std::string> TaskListSlice::previousTaskTitle() const {
    if (!pendingSwitch) return std::nullopt;
    // A previous task deleted while the switch waits is no longer found, so the fixed title stands
    // in for it.
    const auto* previous = tasks->find(pendingSwitch->previousID);
    return previous ? previous->title : std::string("Previous Task");
}

}  // namespace tavlen
