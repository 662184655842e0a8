/*
 * Maps TaskStatus to its file text and back. The two functions are inverses over the three cases.
 */
#include "model/TaskStatus.h"

namespace tavlen {

std::string_view toText(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted: return "notStarted";
        case TaskStatus::inProgress: return "inProgress";
        case TaskStatus::completed: return "completed";
    }
    // Reached only for a value outside the three enumerators; it falls back to notStarted.
    return "notStarted";
}

std::optional<TaskStatus> parseTaskStatus(std::string_view text) {
    if (text == "notStarted") return TaskStatus::notStarted;
    if (text == "inProgress") return TaskStatus::inProgress;
    if (text == "completed") return TaskStatus::completed;
    // The comparison is exact and case-sensitive, so "Completed" is refused.
    return std::nullopt;
}

}  // namespace tavlen
