/*
 * Converts a tool definition to and from JSON with name, description and parameters members;
 * reading passes the value through JsonFields::object before taking the three fields.
 */
#include "tools/ToolDefinition.h"

#include "clients/openai/ChatJson.h"
#include "model/JsonFields.h"

namespace tavlen {

Json ToolDefinition::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["description"] = description;
    json["parameters"] = parameters.toJson();
    return json;
}

ToolDefinition ToolDefinition::fromJson(const Json& json) {
    JsonFields::object(json, "definition");
    return {JsonFields::required<std::string>(json, "name"), JsonFields::required<std::string>(json, "description"),
            ToolParameter::fromJson(ChatJson::required(json, "parameters"))};
}

}  // namespace tavlen
