#pragma once

#include "model/TaskCollection.h"
#include "model/TavlenTask.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// How tasks are named, shown and found by the assistant's tools and the server's tools.
class TaskTerms {
public:
    // The status names of tool arguments: "not_started", "in_progress", "completed".
    static std::optional<TaskStatus> statusFromName(std::string_view name);
    // The type names of tool arguments: "todo", "not_todo".
    static std::optional<TaskType> typeFromName(std::string_view name);

    static std::string_view statusLabel(TaskStatus status);  // "未着手", "進行中", "完了"
    static std::string_view typeLabel(TaskType type);        // "ToDo", "NotToDo"

    // The first 8 characters of the upper-case identifier text.
    static std::string shortIdentifier(const TavlenTask& task);
    // The progress in whole percent, cut toward zero; clamped to the 64-bit range, NaN is 0.
    static std::int64_t percentage(double progress);

    // Whether the identifier text begins with `prefix` (case matters). An empty prefix
    // names no task: models fill optional texts with "", which must not mean the first task.
    static bool matchesPrefix(const TavlenTask& task, std::string_view prefix);
    // The first task in stored order that `prefix` names.
    static const TavlenTask* findByPrefix(const TaskCollection& tasks, std::string_view prefix);
};

}  // namespace tavlen
