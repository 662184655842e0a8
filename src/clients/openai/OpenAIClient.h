#pragma once

#include "base/HttpLimits.h"
#include "clients/openai/AgentMessage.h"
#include "clients/openai/AgentResponse.h"
#include "clients/openai/ChatTool.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// The OpenAI-compatible chat service. It keeps nothing: the key, the base address ("…/v1")
// and the model come with every call from the caller's settings. Each call is one request,
// not streamed, not retried, ended by the connect, inactivity and overall limits or by `stop`.
// The key and the model are never written to the output or a log.
//
// Also its own dependency key: dependency<OpenAIClient>().
struct OpenAIClient {
    using Value = OpenAIClient;

    // The service's chat model identifiers (those beginning with "gpt-" or "o"), sorted.
    // Empty for an unusable address and for any status but 200; throws HttpError when no
    // answer comes and JsonError for a 200 body that is no model list.
    std::function<std::vector<std::string>(const std::string& apiKey, const std::string& baseURL, std::stop_token stop)>
        fetchModels;

    // One chat-completions request with the whole conversation and the tools; answers the
    // first choice's message. Throws AgentError for what the user can act on (no key, no
    // model, a key with a control character, statuses 401, 403, 429 and 5xx, a reply
    // without choices or one that is no chat reply, named with its status and the
    // service's own message and also written, cut to a few kilobytes, to standard output)
    // and HttpError when no answer comes. The reply and the service's message come with
    // the key hidden (KeyRedaction).
    std::function<AgentResponse(const std::vector<AgentMessage>& messages, const std::vector<ChatTool>& tools,
                                const std::string& apiKey, const std::string& model, const std::string& baseURL,
                                std::stop_token stop)>
        processAgentQuery;

    static constexpr const char* controlCharacterInKey =
        "APIキーに改行などの制御文字が含まれています。Settingsで確認してください。";

    static OpenAIClient live(HttpLimits limits);
    // Connect within 60 s, give up after 120 s without a byte or 3 minutes in all.
    static OpenAIClient liveValue();
    // "gpt-mock" and "[Mock agent response]", whatever the arguments; never fails.
    static OpenAIClient testValue();
};

}  // namespace tavlen
