#pragma once

#include "mcp/tools/MCPToolContext.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <optional>
#include <string>

namespace tavlen {

// Runs the tool of that exact name and returns its result; none for a name of no tool.
// Tools not offered without a vault are still reached and answer that case themselves.
std::optional<MCPToolResult> MCPExecuteTool(const std::string& name, const JSONValue::Object& args,
                                            const MCPToolContext& context);

}  // namespace tavlen
