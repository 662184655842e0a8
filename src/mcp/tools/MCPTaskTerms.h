#pragma once

#include "model/TavlenTask.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// How the server's task tools name, show and find tasks: the rules they share with the
// assistant's tools (TaskTerms), and the server's own status marks.
class MCPTaskTerms {
public:
    // The status names of the tools' arguments: "not_started", "in_progress", "completed".
    static std::optional<TaskStatus> statusFromName(std::string_view name);
    // The type names of the tools' arguments: "todo", "not_todo".
    static std::optional<TaskType> typeFromName(std::string_view name);

    static std::string_view statusMark(TaskStatus status);   // "---", ">>>", "[x]"
    static std::string_view statusLabel(TaskStatus status);  // "未着手", "進行中", "完了"
    static std::string_view typeLabel(TaskType type);        // "ToDo", "NotToDo"

    // The first 8 characters of the upper-case identifier text.
    static std::string shortIdentifier(const TavlenTask& task);
    // The progress in whole percent, cut toward zero; clamped to the 64-bit range, NaN is 0.
    static std::int64_t percentage(double progress);

    // The index of the first task whose identifier text begins with `prefix` (case matters);
    // an empty prefix names none.
    static std::optional<std::size_t> findByPrefix(const std::vector<TavlenTask>& tasks, std::string_view prefix);
};

}  // namespace tavlen
