/*
 * Converts a tool's argument schema to and from nlohmann JSON; "type" is always written, and the
 * two optional lists only when they are set.
 */
#include "clients/mcp/MCPInputSchema.h"

#include <nlohmann/json.hpp>

namespace tavlen {

void to_json(nlohmann::json& json, const MCPInputSchema& schema) {
    json = {{"type", schema.type}};
    if (schema.properties) json["properties"] = *schema.properties;
    if (schema.required) json["required"] = *schema.required;
}

void from_json(const nlohmann::json& json, MCPInputSchema& schema) {
    // Reset first so a reused schema keeps no lists from an earlier read; a missing key leaves its
    // optional empty.
    schema = {};
    json.at("type").get_to(schema.type);
    if (json.contains("properties"))
        schema.properties = json.at("properties").get<std::map<std::string, MCPProperty>>();
    if (json.contains("required")) schema.required = json.at("required").get<std::vector<std::string>>();
}

}  // namespace tavlen
