/*
 * Holds the server-side task helpers: a fixed mark for each status, and a linear search that
 * returns the first match. When several tasks share a prefix, the one earlier in the file wins.
 */
#include "mcp/tools/MCPTaskTerms.h"

#include "model/TaskTerms.h"

namespace tavlen {

std::string_view MCPTaskTerms::statusMark(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted:
            return "---";
        case TaskStatus::inProgress:
            return ">>>";
        case TaskStatus::completed:
            return "[x]";
    }
    // Reached only for a value outside the enumeration, which gets the not-started mark.
    return "---";
}

std::optional<std::size_t> MCPTaskTerms::findByPrefix(const std::vector<TavlenTask>& tasks, std::string_view prefix) {
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        if (TaskTerms::matchesPrefix(tasks[index], prefix)) return index;
    }
    return std::nullopt;
}

}  // namespace tavlen
