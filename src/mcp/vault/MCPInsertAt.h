#pragma once

#include "protocol/JSONValue.h"

#include <string>
#include <string_view>

namespace tavlen {

// The note with `insertContent` placed before line "line" (1-based; one past the last line
// places it at the end), else right after the first heading titled "after_heading", else
// appended after a line break. Reads both arguments from `args` itself.
std::string mcpInsertAt(std::string_view text, std::string_view insertContent, const JSONValue::Object& args);

}  // namespace tavlen
