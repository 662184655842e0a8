/*
 * Converts a tool's name, description and parameter schema to a JSON object and back, leaving the
 * schema's own form to ToolParameter.
 */
#include "protocol/ToolDefinition.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {

Json ToolDefinition::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["description"] = description;
    json["parameters"] = parameters.toJson();
    return json;
}

ToolDefinition ToolDefinition::fromJson(const Json& json) {
    // Called only for its check of the whole value; its result is unused.
    JsonFields::object(json, "definition");
    return {JsonFields::required<std::string>(json, "name"), JsonFields::required<std::string>(json, "description"),
            ToolParameter::fromJson(JsonLists::required(json, "parameters"))};
}

}  // namespace tavlen
