#pragma once

#include <optional>
#include <string_view>

namespace tavlen {

// Whether a task is something to do or something not to do.
enum class TaskType { todo, notTodo };

// The text that stands for the case in files: "todo", "notTodo".
std::string_view toText(TaskType type);
std::optional<TaskType> parseTaskType(std::string_view text);

}  // namespace tavlen
