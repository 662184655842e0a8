/*
 * Finds a tool by exact name in MCPAllTools and runs it with the arguments and context; the first
 * tool with a matching name wins, and an unknown name gives no result.
 */
#include "mcp/tools/MCPExecuteTool.h"

#include "mcp/tools/MCPAllTools.h"

namespace tavlen {

std::optional<MCPToolResult> MCPExecuteTool(const std::string& name, const JSONValue::Object& args,
                                            const MCPToolContext& context) {
    for (const auto& tool : MCPAllTools()) {
        if (tool.definition.name == name) return tool.run(args, context);
    }
    return std::nullopt;
}

}  // namespace tavlen
