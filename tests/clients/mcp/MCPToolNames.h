#pragma once

#include "clients/mcp/MCPToolDefinition.h"

#include <string>
#include <vector>

namespace tavlen {

// The tools' names in their order.
inline std::vector<std::string> namesOf(const std::vector<MCPToolDefinition>& tools) {
    std::vector<std::string> names;
    for (const auto& tool : tools) names.push_back(tool.name);
    return names;
}

}  // namespace tavlen
