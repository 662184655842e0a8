#include "features/agent/AgentRequest.h"

#include "features/agent/SystemPrompt.h"

#include <unordered_map>

namespace tavlen {
namespace {

bool hasCalls(const AgentMessage& message) {
    return message.role == "assistant" && message.toolCalls && !message.toolCalls->empty();
}

// The message as the service accepts it: an empty list of calls is no list, and an
// assistant message with nothing in it says so with empty text.
AgentMessage sendable(const AgentMessage& message) {
    AgentMessage copy = message;
    if (copy.toolCalls && copy.toolCalls->empty()) copy.toolCalls.reset();
    if (copy.role == "assistant" && !copy.content && !copy.toolCalls) copy.content = "";
    return copy;
}

}  // namespace

std::vector<AgentMessage> AgentRequest::messages(const TemporalContext& context,
                                                 const std::vector<AgentMessage>& history,
                                                 std::string_view notCarriedOut) {
    // The first tool message of the history that answers each call id.
    std::unordered_map<std::string, std::size_t> answers;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const auto& message = history[i];
        if (message.role == "tool" && message.toolCallId) answers.emplace(*message.toolCallId, i);
    }
    std::vector<bool> placed(history.size(), false);

    std::vector<AgentMessage> request;
    request.reserve(history.size() + 1);
    request.push_back(AgentMessage{.role = "system", .content = buildSystemPrompt(context)});
    for (std::size_t i = 0; i < history.size(); ++i) {
        const auto& message = history[i];
        if (message.role == "tool") {
            // Answers are placed behind their call; one that answers nothing before it is left out.
            continue;
        }
        request.push_back(sendable(message));
        if (!hasCalls(message)) continue;
        for (const auto& call : *message.toolCalls) {
            const auto found = answers.find(call.id);
            if (found != answers.end() && found->second > i && !placed[found->second]) {
                placed[found->second] = true;
                request.push_back(sendable(history[found->second]));
            } else {
                request.push_back(AgentMessage{.role = "tool",
                                               .content = std::string(notCarriedOut),
                                               .toolCallId = call.id,
                                               .messageType = AgentMessage::MessageType::toolResult});
            }
        }
    }
    return request;
}

std::vector<ChatTool> AgentRequest::tools(const std::vector<ToolDefinition>& definitions) {
    std::vector<ChatTool> tools;
    tools.reserve(definitions.size());
    for (const auto& definition : definitions) {
        tools.push_back(ChatTool{"function", {definition.name, definition.description, definition.parameters}});
    }
    return tools;
}

}  // namespace tavlen
