#include "clients/openai/ChatTool.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {

Json ChatTool::toJson() const {
    Json json = Json::object();
    json["type"] = type;
    json["function"] = function.toJson();
    return json;
}

ChatTool ChatTool::fromJson(const Json& json) {
    JsonFields::object(json, "tool");
    auto type = JsonFields::required<std::string>(json, "type");
    // The definition's own reader names the object "definition"; here it is the function.
    const Json& function = JsonFields::object(JsonLists::required(json, "function"), "function");
    return {std::move(type), ToolDefinition::fromJson(function)};
}

}  // namespace tavlen
