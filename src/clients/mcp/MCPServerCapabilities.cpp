/*
 * Reads and writes the server's handshake capabilities, with the tool capabilities nested under
 * "tools". Every member is optional, so an empty object is a valid value in both directions.
 */
#include "clients/mcp/MCPServerCapabilities.h"

#include <nlohmann/json.hpp>

namespace tavlen {

void to_json(nlohmann::json& json, const MCPServerCapabilities::ToolCapabilities& tools) {
    json = nlohmann::json::object();
    if (tools.listChanged) json["listChanged"] = *tools.listChanged;
}

void from_json(const nlohmann::json& json, MCPServerCapabilities::ToolCapabilities& tools) {
    tools = {};
    // A "listChanged" that is present but not a boolean makes get<bool> throw nlohmann's type
    // error.
    if (json.contains("listChanged")) tools.listChanged = json.at("listChanged").get<bool>();
}

void to_json(nlohmann::json& json, const MCPServerCapabilities& capabilities) {
    json = nlohmann::json::object();
    if (capabilities.tools) json["tools"] = *capabilities.tools;
}

void from_json(const nlohmann::json& json, MCPServerCapabilities& capabilities) {
    capabilities = {};
    if (json.contains("tools")) capabilities.tools = json.at("tools").get<MCPServerCapabilities::ToolCapabilities>();
}

}  // namespace tavlen
