#pragma once

#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// One tool as "tools/list" offers it.
struct MCPToolDef {
    std::string name;
    std::string description;
    MCPJSONValue inputSchema;
};

}  // namespace tavlen
