#pragma once

#include "protocol/ToolParameter.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tavlen {

// One tool that an MCP server lists; identified by its name.
struct MCPToolDefinition {
    std::string id;  // always the name
    std::string name;
    std::optional<std::string> description;
    std::optional<ToolParameter> inputSchema;

    bool operator==(const MCPToolDefinition&) const = default;
};

void to_json(nlohmann::json& json, const MCPToolDefinition& tool);
void from_json(const nlohmann::json& json, MCPToolDefinition& tool);

}  // namespace tavlen
