#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// One argument in the schema of an MCP server's tool.
struct MCPProperty {
    std::string type = "string";
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> enumValues;  // may be present and empty

    bool operator==(const MCPProperty&) const = default;
};

// Keyed by the field names, `enumValues` under "enum"; absent fields left out.
void to_json(nlohmann::json& json, const MCPProperty& property);
void from_json(const nlohmann::json& json, MCPProperty& property);

}  // namespace tavlen
