/*
 * Gives the model's reply a JSON form with the keys "content", "toolCalls" and "role". Missing
 * content or calls are left out and read back as absent, while "role" must be present.
 */
#include "clients/openai/AgentResponse.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {

Json AgentResponse::toJson() const {
    Json json = Json::object();
    JsonFields::writeOptional(json, "content", content);
    JsonLists::writeOptionalArray(json, "toolCalls", toolCalls);
    json["role"] = role;
    return json;
}

AgentResponse AgentResponse::fromJson(const Json& json) {
    JsonFields::object(json, "response");
    AgentResponse response;
    response.content = JsonFields::optional<std::string>(json, "content");
    response.toolCalls = JsonLists::optionalArray<ToolCall>(json, "toolCalls");
    response.role = JsonFields::required<std::string>(json, "role");
    return response;
}

}  // namespace tavlen
