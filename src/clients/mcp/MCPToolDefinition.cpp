/*
 * Converts a listed tool to and from JSON; the input schema goes through ToolParameter's own
 * toJson and fromJson rather than nlohmann's converters.
 */
#include "clients/mcp/MCPToolDefinition.h"

#include <nlohmann/json.hpp>

namespace tavlen {

void to_json(nlohmann::json& json, const MCPToolDefinition& tool) {
    json = {{"id", tool.id}, {"name", tool.name}};
    if (tool.description) json["description"] = *tool.description;
    if (tool.inputSchema) json["inputSchema"] = tool.inputSchema->toJson();
}

void from_json(const nlohmann::json& json, MCPToolDefinition& tool) {
    tool = {};
    json.at("id").get_to(tool.id);
    json.at("name").get_to(tool.name);
    if (json.contains("description")) tool.description = json.at("description").get<std::string>();
    // The nlohmann value is wrapped in the Json type before ToolParameter::fromJson reads it; a
    // missing "inputSchema" leaves the optional empty.
    if (json.contains("inputSchema")) tool.inputSchema = ToolParameter::fromJson(Json(json.at("inputSchema")));
}

}  // namespace tavlen
