/*
 * Builds tool results through three constructors, and serializes them into the content shape that
 * tools/call expects.
 */
#include "mcp/tools/MCPToolResult.h"

#include "base/Utf8.h"

namespace tavlen {

MCPToolResult MCPToolResult::answer(std::string text) { return MCPToolResult(std::move(text), false); }

MCPToolResult MCPToolResult::failure(std::string text) { return MCPToolResult(std::move(text), true); }

MCPToolResult MCPToolResult::missingArgument(std::string_view name) {
    return failure("error: " + std::string(name) + " is required");
}

JSONValue MCPToolResult::toJson() const {
    using Object = JSONValue::Object;
    // Invalid UTF-8 is repaired only here, during serialization; text() still returns the bytes as
    // they were given.
    Object result{{"content", JSONValue::Array{Object{{"type", "text"}, {"text", Utf8::makeValid(text_)}}}}};
    // For an answer, isError is left out entirely rather than set to false.
    if (isError_) result.emplace("isError", true);
    return result;
}

}  // namespace tavlen
