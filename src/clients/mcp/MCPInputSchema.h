#pragma once

#include "clients/mcp/MCPProperty.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// The schema of an MCP server tool's arguments.
struct MCPInputSchema {
    std::string type = "object";
    std::optional<std::map<std::string, MCPProperty>> properties;  // never an empty map
    std::optional<std::vector<std::string>> required;  // never an empty list

    bool operator==(const MCPInputSchema&) const = default;
};

void to_json(nlohmann::json& json, const MCPInputSchema& schema);
void from_json(const nlohmann::json& json, MCPInputSchema& schema);

}  // namespace tavlen
