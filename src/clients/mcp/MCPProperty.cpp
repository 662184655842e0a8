/*
 * Converts one schema argument to and from nlohmann JSON, storing the enumValues field under the
 * "enum" key.
 */
#include "clients/mcp/MCPProperty.h"

#include <nlohmann/json.hpp>

namespace tavlen {

void to_json(nlohmann::json& json, const MCPProperty& property) {
    json = {{"type", property.type}};
    if (property.description) json["description"] = *property.description;
    if (property.enumValues) json["enum"] = *property.enumValues;
}

void from_json(const nlohmann::json& json, MCPProperty& property) {
    // Cleared first, so optional fields missing from the JSON end up empty instead of keeping
    // earlier values.
    property = {};
    json.at("type").get_to(property.type);
    if (json.contains("description")) property.description = json.at("description").get<std::string>();
    if (json.contains("enum")) property.enumValues = json.at("enum").get<std::vector<std::string>>();
}

}  // namespace tavlen
