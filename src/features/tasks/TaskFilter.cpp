/*
 * Maps task filters to and from their stored picker labels, and decides which tasks each filter
 * shows, using completion status as the only test.
 */
#include "features/tasks/TaskFilter.h"

namespace tavlen {

std::string_view rawValue(TaskFilter filter) {
    switch (filter) {
        case TaskFilter::all:
            return "すべて";
        case TaskFilter::active:
            return "進行中";
        case TaskFilter::completed:
            return "完了済み";
    }
    // Reached only for a value outside the enum; the empty label matches no filter when read back.
    return "";
}

std::optional<TaskFilter> taskFilterFromRaw(std::string_view raw) {
    for (const auto filter : allTaskFilters()) {
        if (rawValue(filter) == raw) return filter;
    }
    return std::nullopt;
}

bool shows(TaskFilter filter, const TavlenTask& task) {
    switch (filter) {
        case TaskFilter::all:
            return true;
        case TaskFilter::active:
            return task.status != TaskStatus::completed;
        case TaskFilter::completed:
            return task.status == TaskStatus::completed;
    }
    return false;
}

}  // namespace tavlen
