#pragma once

#include "mcp/tools/MCPToolContext.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"
#include "protocol/ToolDefinition.h"

#include <functional>

namespace tavlen {

// One tool of the server: what "tools/list" offers and what "tools/call" runs by its name.
struct MCPTool {
    using Handler = std::function<MCPToolResult(const JSONValue::Object& args, const MCPToolContext& context)>;

    ToolDefinition definition;
    Handler run;
    // Offered only with a vault; still run when called without one, and then says so.
    bool vaultOnly = false;
};

}  // namespace tavlen
