#include "clients/openai/ChatTool.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {

Json ChatTool::Function::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["description"] = description;
    json["parameters"] = parameters.toJson();
    return json;
}

ChatTool::Function ChatTool::Function::fromJson(const Json& json) {
    JsonFields::object(json, "function");
    return {JsonFields::required<std::string>(json, "name"), JsonFields::required<std::string>(json, "description"),
            ToolParameter::fromJson(JsonLists::required(json, "parameters"))};
}

Json ChatTool::toJson() const {
    Json json = Json::object();
    json["type"] = type;
    json["function"] = function.toJson();
    return json;
}

ChatTool ChatTool::fromJson(const Json& json) {
    JsonFields::object(json, "tool");
    return {JsonFields::required<std::string>(json, "type"), Function::fromJson(JsonLists::required(json, "function"))};
}

}  // namespace tavlen
