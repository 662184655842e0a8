#pragma once

#include <optional>
#include <string_view>

namespace tavlen {

// How far a task has come.
enum class TaskStatus { notStarted, inProgress, completed };

// The text that stands for the case in files: "notStarted", "inProgress", "completed".
std::string_view toText(TaskStatus status);
std::optional<TaskStatus> parseTaskStatus(std::string_view text);

}  // namespace tavlen
