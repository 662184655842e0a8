/*
 * Chooses which tasks to show for one day, with a filter applied to each task in stored order. The
 * Options decide whether linked tasks always show, which statuses count, and whether the
 * completion time or the status picks between the day test and the notes test.
 */
#include "model/TasksOfDay.h"

namespace tavlen {
namespace {

bool shown(const TavlenTask& task, Date start, Date end, const TasksOfDay::Options& options) {
    // A linked task passes before its status or the two flags are looked at.
    if (options.linkedEveryDay && task.obsidianPath) return true;
    const bool asked = (task.status == TaskStatus::completed && options.completed) ||
                       (task.status == TaskStatus::inProgress && options.inProgress);
    if (!asked) return false;
    // The day is half-open, so a completion exactly at `end` belongs to the next day.
    const bool completedThatDay = task.completedAt && start <= *task.completedAt && *task.completedAt < end;
    // For example, an in-progress task with a completion time: under completionTime it is judged
    // by that time, and under status it is judged by its notes.
    const bool byDate = options.dayBy == TasksOfDay::DayBy::completionTime ? task.completedAt.has_value()
                                                                           : task.status == TaskStatus::completed;
    return byDate ? completedThatDay : !task.notes.empty();
}

}  // namespace

std::vector<const TavlenTask*> TasksOfDay::selected(const std::vector<TavlenTask>& tasks, Date start, Date end,
                                                    const Options& options) {
    std::vector<const TavlenTask*> chosen;
    for (const auto& task : tasks) {
        if (shown(task, start, end, options)) chosen.push_back(&task);
    }
    return chosen;
}

}  // namespace tavlen
