/*
 * Gives the in-memory chat message and its suggestion buttons a JSON form: enums are written as
 * their case names, and optional values and lists are written only when present. Reading goes
 * through the JsonFields and JsonLists helpers, which throw JsonError for bad input. The parse
 * functions return nullopt for an unknown name, and requiredCase turns that into a JsonError
 * naming the key, so each fromJson either yields a complete value or throws.
 */
#include "clients/openai/AgentMessage.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {
namespace {

// Reads the string under `key` and maps it through `parse`; for example, "messageType": "reply"
// throws a message that quotes the key and the JSON-dumped text "reply".
template <class Enum>
Enum requiredCase(const Json& json, const char* key, std::optional<Enum> (*parse)(std::string_view)) {
    const auto text = JsonFields::required<std::string>(json, key);
    const auto parsed = parse(text);
    if (!parsed) throw JsonError("\"" + std::string(key) + "\": unknown case " + Json(text).dump());
    return *parsed;
}

}  // namespace

std::string_view toText(AgentMessage::MessageType type) {
    switch (type) {
        case AgentMessage::MessageType::normal:
            return "normal";
        case AgentMessage::MessageType::toolCall:
            return "toolCall";
        case AgentMessage::MessageType::toolResult:
            return "toolResult";
    }
    // Reached only for a value outside the declared cases; it falls back to the default case's
    // name.
    return "normal";
}

std::optional<AgentMessage::MessageType> parseMessageType(std::string_view text) {
    if (text == "normal") return AgentMessage::MessageType::normal;
    if (text == "toolCall") return AgentMessage::MessageType::toolCall;
    if (text == "toolResult") return AgentMessage::MessageType::toolResult;
    // Matching is exact and case-sensitive, so "Normal" is unknown.
    return std::nullopt;
}

std::string_view toText(AgentMessage::Suggestion::SuggestionType type) {
    switch (type) {
        case AgentMessage::Suggestion::SuggestionType::single:
            return "single";
        case AgentMessage::Suggestion::SuggestionType::multiple:
            return "multiple";
        case AgentMessage::Suggestion::SuggestionType::action:
            return "action";
    }
    return "single";
}

std::optional<AgentMessage::Suggestion::SuggestionType> parseSuggestionType(std::string_view text) {
    if (text == "single") return AgentMessage::Suggestion::SuggestionType::single;
    if (text == "multiple") return AgentMessage::Suggestion::SuggestionType::multiple;
    if (text == "action") return AgentMessage::Suggestion::SuggestionType::action;
    return std::nullopt;
}

Json AgentMessage::Suggestion::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["label"] = label;
    json["type"] = toText(type);
    return json;
}

AgentMessage::Suggestion AgentMessage::Suggestion::fromJson(const Json& json) {
    // Checks that the value is an object before any key is read.
    JsonFields::object(json, "suggestion");
    // The braces build the Suggestion in member order: id, label, type.
    return {JsonFields::required<std::string>(json, "id"), JsonFields::required<std::string>(json, "label"),
            requiredCase(json, "type", &parseSuggestionType)};
}

Json AgentMessage::toJson() const {
    Json json = Json::object();
    json["role"] = role;
    JsonFields::writeOptional(json, "content", content);
    JsonLists::writeOptionalArray(json, "toolCalls", toolCalls);
    JsonFields::writeOptional(json, "toolCallId", toolCallId);
    // messageType is always written, so a message read back by fromJson keeps its type.
    json["messageType"] = toText(messageType);
    JsonLists::writeOptionalArray(json, "suggestions", suggestions);
    return json;
}

AgentMessage AgentMessage::fromJson(const Json& json) {
    JsonFields::object(json, "message");
    AgentMessage message;
    message.role = JsonFields::required<std::string>(json, "role");
    message.content = JsonFields::optional<std::string>(json, "content");
    message.toolCalls = JsonLists::optionalArray<ToolCall>(json, "toolCalls");
    message.toolCallId = JsonFields::optional<std::string>(json, "toolCallId");
    // Unlike the optional fields, messageType has no fallback on reading: a missing key throws
    // instead of giving normal.
    message.messageType = requiredCase(json, "messageType", &parseMessageType);
    message.suggestions = JsonLists::optionalArray<Suggestion>(json, "suggestions");
    return message;
}

}  // namespace tavlen
