#include "features/agent/AgentRequest.h"

#include "features/agent/SystemPrompt.h"

#include <deque>
#include <optional>
#include <string>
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

// For each message of the history, the history index of the tool message that answers
// each of its calls, if any. A tool message answers the first unanswered call with its id
// in the latest assistant message before it that made a call with that id: services that
// number their calls per reply ("call_0", "call_1") reuse ids across replies, and an
// answer must never be taken for an older reply's call.
std::vector<std::vector<std::optional<std::size_t>>> answersOfCalls(const std::vector<AgentMessage>& history) {
    struct Call {
        std::size_t message;
        std::size_t position;
    };
    std::vector<std::vector<std::optional<std::size_t>>> answers(history.size());
    std::unordered_map<std::string, std::deque<Call>> open;  // unanswered calls by id
    for (std::size_t i = 0; i < history.size(); ++i) {
        const auto& message = history[i];
        if (hasCalls(message)) {
            const auto& calls = *message.toolCalls;
            answers[i].resize(calls.size());
            std::unordered_map<std::string, std::deque<Call>> made;
            for (std::size_t k = 0; k < calls.size(); ++k) made[calls[k].id].push_back({i, k});
            for (auto& [id, byId] : made) open[id] = std::move(byId);
        } else if (message.role == "tool" && message.toolCallId) {
            const auto found = open.find(*message.toolCallId);
            if (found == open.end() || found->second.empty()) continue;
            const Call call = found->second.front();
            found->second.pop_front();
            answers[call.message][call.position] = i;
        }
    }
    return answers;
}

}  // namespace

std::vector<AgentMessage> AgentRequest::messages(const TemporalContext& context,
                                                 const std::vector<AgentMessage>& history,
                                                 std::string_view notCarriedOut) {
    const auto answers = answersOfCalls(history);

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
        const auto& calls = *message.toolCalls;
        const auto& answered = answers[i];
        for (std::size_t k = 0; k < calls.size(); ++k) {
            if (answered[k]) {
                request.push_back(sendable(history[*answered[k]]));
            } else {
                request.push_back(AgentMessage{.role = "tool",
                                               .content = std::string(notCarriedOut),
                                               .toolCallId = calls[k].id,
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
        tools.push_back(ChatTool{"function", definition});
    }
    return tools;
}

}  // namespace tavlen
