#include "mcp/tools/MCPTaskTerms.h"

#include "model/TaskTerms.h"

namespace tavlen {

std::optional<TaskStatus> MCPTaskTerms::statusFromName(std::string_view name) {
    return TaskTerms::statusFromName(name);
}

std::optional<TaskType> MCPTaskTerms::typeFromName(std::string_view name) { return TaskTerms::typeFromName(name); }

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

std::string_view MCPTaskTerms::statusLabel(TaskStatus status) { return TaskTerms::statusLabel(status); }

std::string_view MCPTaskTerms::typeLabel(TaskType type) { return TaskTerms::typeLabel(type); }

std::string MCPTaskTerms::shortIdentifier(const TavlenTask& task) { return TaskTerms::shortIdentifier(task); }

std::int64_t MCPTaskTerms::percentage(double progress) { return TaskTerms::percentage(progress); }

std::optional<std::size_t> MCPTaskTerms::findByPrefix(const std::vector<TavlenTask>& tasks, std::string_view prefix) {
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        if (TaskTerms::matchesPrefix(tasks[index], prefix)) return index;
    }
    return std::nullopt;
}

}  // namespace tavlen
