#pragma once

#include "model/TavlenTask.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tavlen {

// What the server's task tools add to the rules they share with the assistant's tools
// (TaskTerms): the status marks of its list, and a lookup in the list as loaded whole
// from the task file.
class MCPTaskTerms {
public:
    static std::string_view statusMark(TaskStatus status);  // "---", ">>>", "[x]"

    // The index of the first task whose identifier text begins with `prefix` (case matters);
    // an empty prefix names none.
    static std::optional<std::size_t> findByPrefix(const std::vector<TavlenTask>& tasks, std::string_view prefix);
};

}  // namespace tavlen
