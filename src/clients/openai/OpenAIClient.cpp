#include "clients/openai/OpenAIClient.h"

#include "base/Http.h"
#include "base/Utf8.h"
#include "clients/openai/AgentError.h"
#include "clients/openai/KeyRedaction.h"
#include "clients/openai/OpenAIWire.h"
#include "model/JsonError.h"
#include "model/JsonText.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavlen {
namespace {

std::string endpoint(const std::string& baseURL, const char* path) {
    return baseURL.ends_with('/') ? baseURL + path : baseURL + "/" + path;
}

std::string bearer(const std::string& apiKey) { return "Bearer " + apiKey; }

std::string withoutSecrets(std::string text, const std::string& apiKey, const std::string& model) {
    for (const auto* secret : {&apiKey, &model}) {
        if (secret->empty()) continue;
        for (auto at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + 8)) {
            text.replace(at, secret->size(), "[hidden]");
        }
    }
    return text;
}

// The most of a reply that is printed: enough to see what the service meant, never a
// megabyte of it.
constexpr std::size_t dumpLimit = 4096;

std::string boundedDump(const std::string& text) {
    if (text.size() <= dumpLimit) return text;
    std::size_t cut = dumpLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return text.substr(0, cut) + "\n... (" + std::to_string(text.size()) + " bytes in all)";
}

// A reply that is no chat reply is shown for whoever debugs the service, but a service
// that echoes the request must not put the key or the model into the output.
void dumpUndecodable(const std::string& body, const std::string& apiKey, const std::string& model) {
    std::string text = "[OpenAI Agent raw response]\n";
    text += Utf8::isValid(body) ? boundedDump(withoutSecrets(body, apiKey, model)) : "<non-utf8>";
    text += "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The message of the service's own error object ({"error": {"message": ...}}), if the body is one.
std::optional<std::string> serviceMessage(const std::string& body) {
    try {
        const auto json = OpenAIWire::parse(body);
        if (!json.is_object()) return std::nullopt;
        const auto error = json.find("error");
        if (error == json.end() || !error->is_object()) return std::nullopt;
        const auto message = error->find("message");
        if (message == error->end() || !message->is_string()) return std::nullopt;
        return message->get<std::string>();
    } catch (...) {
        return std::nullopt;
    }
}

// Why a reply could not be read, for the user: its status and, when the service said
// why, the service's words (a conversation too long for the model is a 400 that says so).
std::string undecodableDescription(long status, const std::string& body, const char* decodingError) {
    std::string text = "レスポンス解析失敗: HTTP " + std::to_string(status) + ": ";
    if (const auto message = serviceMessage(body)) return text + *message;
    return text + decodingError;
}

// A control character in the key would break or bend its header line; the user can
// only mend it in the settings, so it is said before anything is sent.
bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

void failOnStatus(long status) {
    if (status == 429) throw AgentError("レート制限: しばらく待ってから再試行してください。");
    if (status == 403) throw AgentError("アクセス拒否: このモデルへのアクセス権限がありません。");
    if (status == 401) throw AgentError("認証エラー: APIキーが無効です。");
    if (status >= 500 && status <= 599) {
        throw AgentError("サーバーエラー (" + std::to_string(status) + "): しばらく待ってから再試行してください。");
    }
}

}  // namespace

OpenAIClient OpenAIClient::live(HttpLimits limits) {
    OpenAIClient client;
    client.fetchModels = [limits](const std::string& apiKey, const std::string& baseURL, std::stop_token stop) {
        const auto url = endpoint(baseURL, "models");
        if (!Http::isUsableUrl(url)) return std::vector<std::string>();
        const HttpRequest request{HttpRequest::Method::get, url, {{"Authorization", bearer(apiKey)}}, {}};
        const auto response = Http::send(request, limits, std::move(stop));
        if (response.status != 200) return std::vector<std::string>();
        auto ids = OpenAIWire::readModelIds(OpenAIWire::parse(response.body));
        std::erase_if(ids, [](const std::string& id) { return !id.starts_with("gpt-") && !id.starts_with("o"); });
        std::sort(ids.begin(), ids.end());  // byte order of UTF-8 is code-point order
        return ids;
    };
    client.processAgentQuery = [limits](const std::vector<AgentMessage>& messages, const std::vector<ChatTool>& tools,
                                        const std::string& apiKey, const std::string& model, const std::string& baseURL,
                                        std::stop_token stop) {
        if (apiKey.empty()) throw AgentError("APIキーが設定されていません。");
        if (model.empty()) throw AgentError("AIモデルが設定されていません。");
        if (hasControlCharacter(apiKey)) throw AgentError(controlCharacterInKey);
        const HttpRequest request{HttpRequest::Method::post,
                                  endpoint(baseURL, "chat/completions"),
                                  {{"Authorization", bearer(apiKey)}, {"Content-Type", "application/json"}},
                                  JsonText::compact(OpenAIWire::requestBody(messages, tools, model))};
        const auto response = Http::send(request, limits, std::move(stop));
        failOnStatus(response.status);
        try {
            return KeyRedaction::redacted(OpenAIWire::readReply(OpenAIWire::parse(response.body)), apiKey);
        } catch (const JsonError& error) {
            dumpUndecodable(response.body, apiKey, model);
            throw AgentError(
                KeyRedaction::redacted(undecodableDescription(response.status, response.body, error.what()), apiKey));
        }
    };
    return client;
}

OpenAIClient OpenAIClient::liveValue() { return live(HttpLimits{}); }

OpenAIClient OpenAIClient::testValue() {
    OpenAIClient client;
    client.fetchModels = [](const std::string&, const std::string&, std::stop_token) {
        return std::vector<std::string>{"gpt-mock"};
    };
    client.processAgentQuery = [](const std::vector<AgentMessage>&, const std::vector<ChatTool>&, const std::string&,
                                  const std::string&, const std::string&, std::stop_token) {
        return AgentResponse{"[Mock agent response]", std::nullopt, "assistant"};
    };
    return client;
}

}  // namespace tavlen
