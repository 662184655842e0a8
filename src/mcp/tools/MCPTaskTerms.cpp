#include "mcp/tools/MCPTaskTerms.h"

#include "model/Saturating.h"

namespace tavlen {

std::optional<TaskStatus> MCPTaskTerms::statusFromName(std::string_view name) {
    if (name == "not_started") return TaskStatus::notStarted;
    if (name == "in_progress") return TaskStatus::inProgress;
    if (name == "completed") return TaskStatus::completed;
    return std::nullopt;
}

std::optional<TaskType> MCPTaskTerms::typeFromName(std::string_view name) {
    if (name == "todo") return TaskType::todo;
    if (name == "not_todo") return TaskType::notTodo;
    return std::nullopt;
}

std::string_view MCPTaskTerms::statusMark(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted:
            return "---";
        case TaskStatus::inProgress:
            return ">>>";
        case TaskStatus::completed:
            return "[x]";
    }
    return "---";
}

std::string_view MCPTaskTerms::statusLabel(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted:
            return "未着手";
        case TaskStatus::inProgress:
            return "進行中";
        case TaskStatus::completed:
            return "完了";
    }
    return "未着手";
}

std::string_view MCPTaskTerms::typeLabel(TaskType type) { return type == TaskType::notTodo ? "NotToDo" : "ToDo"; }

std::string MCPTaskTerms::shortIdentifier(const TavlenTask& task) { return task.id.toString().substr(0, 8); }

std::int64_t MCPTaskTerms::percentage(double progress) { return saturatingTruncate(progress * 100.0); }

std::optional<std::size_t> MCPTaskTerms::findByPrefix(const std::vector<TavlenTask>& tasks, std::string_view prefix) {
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        if (tasks[index].id.toString().starts_with(prefix)) return index;
    }
    return std::nullopt;
}

}  // namespace tavlen
