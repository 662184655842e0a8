#pragma once

#include "protocol/JSONValue.h"

#include <string>
#include <string_view>

namespace tavlen {

// What one tool call answers: its text, and whether that text reports a failure (an
// argument missing, a thing not found, a file not read or not saved) so that a client can
// tell it from a success. A search that finds nothing is an answer, not a failure.
class MCPToolResult {
public:
    static MCPToolResult answer(std::string text);
    static MCPToolResult failure(std::string text);
    // "error: <name> is required": a required argument missing or of another kind.
    static MCPToolResult missingArgument(std::string_view name);

    const std::string& text() const { return text_; }
    bool isError() const { return isError_; }

    // The "result" of "tools/call": the text as one text content, and "isError": true for
    // a failure only.
    JSONValue toJson() const;

    bool operator==(const MCPToolResult&) const = default;

private:
    MCPToolResult(std::string text, bool isError) : text_(std::move(text)), isError_(isError) {}

    std::string text_;
    bool isError_ = false;
};

}  // namespace tavlen
