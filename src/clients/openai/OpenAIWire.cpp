/*
 * Translates between the app's chat types and the chat-completions wire format. requestBody builds
 * the outgoing JSON with snake_case keys and leaves out message types and suggestions. parse reads
 * text through BoundedJson and throws JsonError when that fails. readReply and readModelIds walk
 * the parsed value with small checkers that throw JsonError naming a path such as
 * "choices[0].message.content" and the type found there.
 */
#include "clients/openai/OpenAIWire.h"

#include "base/BoundedJson.h"
#include "clients/openai/AgentError.h"
#include "model/JsonError.h"
#include "model/JsonLists.h"

namespace tavlen {
namespace {

using Reply = nlohmann::json;

// The message reads like "\"choices\": expected an array, found string", using nlohmann's type
// name.
[[noreturn]] void mismatch(const std::string& path, const char* expected, const Reply& found) {
    throw JsonError("\"" + path + "\": expected " + expected + ", found " + found.type_name());
}

// The member under `key`; none when it is missing or null.
const Reply* find(const Reply& object, const char* key) {
    // A null member counts as missing, so an optional field sent as null is simply absent.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

const Reply& required(const Reply& object, const std::string& path, const char* key) {
    const Reply* found = find(object, key);
    // The path ends with "." or is empty, so the key is appended to it directly: "choices[0]."
    // plus "message".
    if (!found) throw JsonError("\"" + path + key + "\": the key is missing");
    return *found;
}

const Reply& objectAt(const Reply& value, const std::string& path) {
    if (!value.is_object()) mismatch(path.empty() ? "reply" : path, "an object", value);
    return value;
}

const Reply& arrayAt(const Reply& value, const std::string& path) {
    if (!value.is_array()) mismatch(path, "an array", value);
    return value;
}

std::string stringAt(const Reply& value, const std::string& path) {
    if (!value.is_string()) mismatch(path, "a string", value);
    return value.get<std::string>();
}

std::string requiredString(const Reply& object, const std::string& path, const char* key) {
    return stringAt(required(object, path, key), path + key);
}

ToolCall readCall(const Reply& call, const std::string& path) {
    objectAt(call, path);
    // The function object is checked before any call field is read, so a call without "function"
    // fails on that key even when its id is also missing.
    const auto& function = objectAt(required(call, path + ".", "function"), path + ".function");
    return {requiredString(call, path + ".", "id"),
            requiredString(call, path + ".", "type"),
            {requiredString(function, path + ".function.", "name"),
             requiredString(function, path + ".function.", "arguments")}};
}

AgentResponse readMessage(const Reply& message, const std::string& path) {
    objectAt(message, path);
    AgentResponse response;
    if (const Reply* content = find(message, "content")) response.content = stringAt(*content, path + ".content");
    if (const Reply* calls = find(message, "tool_calls")) {
        arrayAt(*calls, path + ".tool_calls");
        // An empty tool_calls array gives an empty list, which is distinct from an absent one.
        response.toolCalls.emplace();
        for (std::size_t i = 0; i < calls->size(); ++i) {
            response.toolCalls->push_back(readCall((*calls)[i], path + ".tool_calls[" + std::to_string(i) + "]"));
        }
    }
    // role is read last, so a reply with bad content or bad calls reports that error before a
    // missing role.
    response.role = requiredString(message, path + ".", "role");
    return response;
}

Json wireMessage(const AgentMessage& message) {
    Json json = Json::object();
    json["role"] = message.role;
    JsonFields::writeOptional(json, "content", message.content);
    // Only these four fields reach the service; messageType and suggestions stay in memory.
    JsonLists::writeOptionalArray(json, "tool_calls", message.toolCalls);
    JsonFields::writeOptional(json, "tool_call_id", message.toolCallId);
    return json;
}

}  // namespace

Json OpenAIWire::requestBody(const std::vector<AgentMessage>& messages, const std::vector<ChatTool>& tools,
                             const std::string& model) {
    Json body = Json::object();
    body["model"] = model;
    Json wireMessages = Json::array();
    for (const auto& message : messages) wireMessages.push_back(wireMessage(message));
    body["messages"] = std::move(wireMessages);
    // A call and a tool have the same members on the wire as in their own JSON forms.
    if (!tools.empty()) body["tools"] = JsonLists::array(tools);
    // When no tools are given, the body has only "model" and "messages".
    return body;
}

nlohmann::json OpenAIWire::parse(std::string_view text) {
    auto parsed = BoundedJson::parse<nlohmann::json>(text);
    // A failed bounded parse becomes a JsonError carrying the parser's message.
    if (!parsed) throw JsonError(parsed.message());
    return std::move(parsed.value());
}

AgentResponse OpenAIWire::readReply(const nlohmann::json& reply) {
    objectAt(reply, "");
    const auto& choices = arrayAt(required(reply, "", "choices"), "choices");
    std::vector<AgentResponse> messages;
    // Every choice is validated, not just the first, so a malformed later choice makes the whole
    // reply fail.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const auto path = "choices[" + std::to_string(i) + "]";
        const auto& choice = objectAt(choices[i], path);
        messages.push_back(readMessage(required(choice, path + ".", "message"), path + ".message"));
    }
    // An empty choices array raises an AgentError rather than a JsonError, so a caller that
    // catches only JsonError does not treat it as an undecodable body.
    if (messages.empty()) throw AgentError("レスポンスに選択肢がありません。");
    return std::move(messages.front());
}

std::vector<std::string> OpenAIWire::readModelIds(const nlohmann::json& list) {
    objectAt(list, "");
    const auto& data = arrayAt(required(list, "", "data"), "data");
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto path = "data[" + std::to_string(i) + "]";
        // Each entry must be an object with a string "id"; the ids keep the service's order and
        // are not filtered here.
        ids.push_back(requiredString(objectAt(data[i], path), path + ".", "id"));
    }
    return ids;
}

}  // namespace tavlen
