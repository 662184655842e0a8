#pragma once

#include "clients/openai/ToolCall.h"
#include "model/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// One message of the assistant's conversation, kept in memory only. An absent list and
// an empty one are different values, here and in the JSON form.
struct AgentMessage {
    // How the chat view treats the message.
    enum class MessageType { normal, toolCall, toolResult };

    // A button offered with an assistant message.
    struct Suggestion {
        enum class SuggestionType { single, multiple, action };

        std::string id;  // what choosing the button answers
        std::string label;
        SuggestionType type = SuggestionType::single;

        bool operator==(const Suggestion&) const = default;

        Json toJson() const;
        static Suggestion fromJson(const Json& json);
    };

    std::string role;  // "system", "user", "assistant" or "tool"; not checked here
    std::optional<std::string> content = std::nullopt;
    std::optional<std::vector<ToolCall>> toolCalls = std::nullopt;
    std::optional<std::string> toolCallId = std::nullopt;  // the call a "tool" message answers
    MessageType messageType = MessageType::normal;
    std::optional<std::vector<Suggestion>> suggestions = std::nullopt;

    bool operator==(const AgentMessage&) const = default;

    // The fields in order under their own names; absent ones are left out.
    Json toJson() const;
    // "role" and "messageType" are required, the others may be missing or null; throws
    // JsonError for a missing required key, a wrong JSON type or an unknown case name.
    static AgentMessage fromJson(const Json& json);
};

// The case names as texts: "normal", "toolCall", "toolResult"; "single", "multiple", "action".
std::string_view toText(AgentMessage::MessageType type);
std::optional<AgentMessage::MessageType> parseMessageType(std::string_view text);
std::string_view toText(AgentMessage::Suggestion::SuggestionType type);
std::optional<AgentMessage::Suggestion::SuggestionType> parseSuggestionType(std::string_view text);

}  // namespace tavlen
