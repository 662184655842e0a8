/*
 * Gathers the names, labels and lookups that tools use for tasks. Argument names are snake_case,
 * unlike the camelCase file text of TaskStatus and TaskType. Tasks are found by a prefix of their
 * identifier text.
 */
#include "model/TaskTerms.h"

#include "model/Saturating.h"

namespace tavlen {

std::optional<TaskStatus> TaskTerms::statusFromName(std::string_view name) {
    // "not_started" is accepted here, while the file text is "notStarted".
    if (name == "not_started") return TaskStatus::notStarted;
    if (name == "in_progress") return TaskStatus::inProgress;
    if (name == "completed") return TaskStatus::completed;
    return std::nullopt;
}

std::optional<TaskType> TaskTerms::typeFromName(std::string_view name) {
    if (name == "todo") return TaskType::todo;
    if (name == "not_todo") return TaskType::notTodo;
    return std::nullopt;
}

std::string_view TaskTerms::statusLabel(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted:
            return "未着手";
        case TaskStatus::inProgress:
            return "進行中";
        case TaskStatus::completed:
            return "完了";
    }
    // Reached only for a value outside the enumerators.
    return "未着手";
}

std::string_view TaskTerms::typeLabel(TaskType type) { return type == TaskType::notTodo ? "NotToDo" : "ToDo"; }

std::string TaskTerms::shortIdentifier(const TavlenTask& task) { return task.id.toString().substr(0, 8); }

// A progress of 0.375 gives 37.5, which is cut to 37. A progress of 1.5 gives 150, because nothing
// is clamped to 100.
std::int64_t TaskTerms::percentage(double progress) { return saturatingTruncate(progress * 100.0); }

bool TaskTerms::matchesPrefix(const TavlenTask& task, std::string_view prefix) {
    // The empty check comes first, because every string starts with the empty prefix.
    return !prefix.empty() && task.id.toString().starts_with(prefix);
}

const TavlenTask* TaskTerms::findByPrefix(const TaskCollection& tasks, std::string_view prefix) {
    // A linear scan in stored order; when a prefix fits several tasks, the first one wins.
    for (const auto& task : tasks) {
        if (matchesPrefix(task, prefix)) return &task;
    }
    return nullptr;
}

}  // namespace tavlen
