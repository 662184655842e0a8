#pragma once

#include "mcp/tools/MCPToolResult.h"

#include <ostream>

namespace tavlen {

// Test messages show a result as its kind and text.
inline void PrintTo(const MCPToolResult& result, std::ostream* out) {
    *out << (result.isError() ? "failure: " : "answer: ") << result.text();
}

}  // namespace tavlen
