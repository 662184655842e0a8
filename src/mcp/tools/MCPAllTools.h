#pragma once

#include "mcp/tools/MCPToolDef.h"

#include <vector>

namespace tavlen {

// The tool catalogue in the order of "tools/list": the six task and work-session tools,
// then, with a vault, the ten vault tools.
std::vector<MCPToolDef> MCPAllTools(bool hasVault);

}  // namespace tavlen
