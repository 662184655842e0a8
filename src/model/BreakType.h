#pragma once

#include <optional>
#include <string_view>

namespace tavlen {

// The kind of break that ended a focus period. (`short` and `long` are C++ keywords.)
enum class BreakType { shortBreak, longBreak };

// The text that stands for the case in files: "short", "long".
std::string_view toText(BreakType type);
std::optional<BreakType> parseBreakType(std::string_view text);

}  // namespace tavlen
