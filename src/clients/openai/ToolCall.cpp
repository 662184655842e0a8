/*
 * Converts a tool call and its nested function between the struct and a JSON object. Writing sets
 * every key. Reading first checks the value with JsonFields::object, then reads each string with
 * JsonFields::required.
 */
#include "clients/openai/ToolCall.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {

Json ToolCall::Function::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["arguments"] = arguments;
    return json;
}

ToolCall::Function ToolCall::Function::fromJson(const Json& json) {
    JsonFields::object(json, "function");
    return {JsonFields::required<std::string>(json, "name"), JsonFields::required<std::string>(json, "arguments")};
}

Json ToolCall::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    json["function"] = function.toJson();
    return json;
}

ToolCall ToolCall::fromJson(const Json& json) {
    JsonFields::object(json, "tool call");
    // The nested object comes through JsonLists::required, and Function::fromJson then checks it
    // under the label "function".
    return {JsonFields::required<std::string>(json, "id"), JsonFields::required<std::string>(json, "type"),
            Function::fromJson(JsonLists::required(json, "function"))};
}

}  // namespace tavlen
