/*
 * Maps TaskType to its file text and back; unknown text yields no type.
 */
#include "model/TaskType.h"

namespace tavlen {

std::string_view toText(TaskType type) {
    switch (type) {
        case TaskType::todo: return "todo";
        case TaskType::notTodo: return "notTodo";
    }
    // Reached only for a value outside the enumerators.
    return "todo";
}

std::optional<TaskType> parseTaskType(std::string_view text) {
    if (text == "todo") return TaskType::todo;
    if (text == "notTodo") return TaskType::notTodo;
    return std::nullopt;
}

}  // namespace tavlen
