#pragma once

#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "list_obsidian_structure": the tree of folders, notes and canvases below a folder
// of the vault, "max_depth" levels deep.
MCPToolResult MCPExecuteListStructure(const JSONValue::Object& args, const std::string& vaultPath);

}  // namespace tavlen
