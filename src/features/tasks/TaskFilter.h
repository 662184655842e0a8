#pragma once

#include "model/TavlenTask.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavlen {

// Which tasks the task list shows; every filter keeps the stored order.
enum class TaskFilter { all, active, completed };

// The picker's labels, shown as stored: "すべて", "進行中", "完了済み".
std::string_view rawValue(TaskFilter filter);
// Exactly the three labels; none for any other text.
std::optional<TaskFilter> taskFilterFromRaw(std::string_view raw);
// In declaration order.
constexpr std::array<TaskFilter, 3> allTaskFilters() {
    return {TaskFilter::all, TaskFilter::active, TaskFilter::completed};
}
// Whether `task` is shown under `filter`: active means not completed.
bool shows(TaskFilter filter, const TavlenTask& task);

}  // namespace tavlen
