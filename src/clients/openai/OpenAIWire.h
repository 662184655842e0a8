#pragma once

#include "clients/openai/AgentMessage.h"
#include "clients/openai/AgentResponse.h"
#include "clients/openai/ChatTool.h"
#include "model/Json.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The chat-completions service's own forms: the request object sent, and the reply and
// model list read back. Reading throws JsonError naming the member at fault.
class OpenAIWire {
public:
    // "model", "messages" and, with at least one tool, "tools". A message carries "role",
    // "content", "tool_calls" and "tool_call_id", each only when present; the chat view's
    // message type and suggestions stay here.
    static Json requestBody(const std::vector<AgentMessage>& messages, const std::vector<ChatTool>& tools,
                            const std::string& model);

    // The service's JSON text, parsed as every outside text is.
    static nlohmann::json parse(std::string_view text);

    // The first choice's message. Every choice must be well formed; throws AgentError
    // "レスポンスに選択肢がありません。" for an empty "choices".
    static AgentResponse readReply(const nlohmann::json& reply);

    // The "id" of each entry of "data", in order.
    static std::vector<std::string> readModelIds(const nlohmann::json& list);
};

}  // namespace tavlen
