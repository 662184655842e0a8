#pragma once

#include "clients/openai/AgentMessage.h"
#include "clients/openai/ChatTool.h"
#include "features/agent/TemporalContext.h"
#include "protocol/ToolDefinition.h"

#include <string_view>
#include <vector>

namespace tavlen {

// What one model request sends, built from the conversation as the chat view keeps it.
//
// The service refuses a conversation in which an assistant message with tool calls is not
// followed directly by one tool message per call, so the request reorders, never the
// history: each such message is followed by the answers to its calls in the calls' order
// (a call without an answer, cut off or left unanswered, gets `notCarriedOut`), then by
// the other messages that stood between them. A tool message answers a call of the latest
// assistant message before it that made a call with its id, since ids may repeat across
// replies. A tool message that answers no call is left out, and an assistant message with
// neither text nor calls goes as empty text.
class AgentRequest {
public:
    static std::vector<AgentMessage> messages(const TemporalContext& context, const std::vector<AgentMessage>& history,
                                              std::string_view notCarriedOut);
    // One function tool per definition, in the definitions' order.
    static std::vector<ChatTool> tools(const std::vector<ToolDefinition>& definitions);
};

}  // namespace tavlen
