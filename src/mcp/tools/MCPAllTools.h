#pragma once

#include "mcp/tools/MCPTool.h"

#include <vector>

namespace tavlen {

// The server's one table of tools, in the order of "tools/list": the six task and
// work-session tools, then the ten vault tools. Both the list offered and the dispatch by
// name read it, so a tool cannot be offered without being callable or the other way round.
const std::vector<MCPTool>& MCPAllTools();

// The definitions "tools/list" offers, in the table: the vault tools only with a vault.
std::vector<const ToolDefinition*> MCPOfferedTools(bool hasVault);

}  // namespace tavlen
