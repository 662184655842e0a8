// One assistant turn on a long conversation: building the request (system prompt, 200
// messages, the fifteen tools), sending it to a chat service on the loopback, reading its
// reply and adding it to the conversation. The baseline is the service's own share: the
// same request bytes sent to the same service and its reply received, nothing built or read.
// The difference of the two is what tavlen adds per turn.
#include "BenchRatios.h"

#include "base/Dependencies.h"
#include "base/Http.h"
#include "clients/openai/OpenAIClient.h"
#include "clients/openai/OpenAIWire.h"
#include "features/agent/AIAgentFeature.h"
#include "features/agent/AgentRequest.h"
#include "model/JsonText.h"
#include "tools/ToolClients.h"
#include "tools/ToolTable.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace tavlen;

constexpr int conversationLength = 200;

// A chat service on the loopback that answers every request with the same final answer.
class LoopbackService {
public:
    LoopbackService() {
        std::signal(SIGPIPE, SIG_IGN);
        server_.Post(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(reply(), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no free port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackService() {
        server_.stop();
        thread_.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

    static const std::string& reply() {
        static const std::string text = [] {
            std::string content;
            for (int i = 0; i < 20; ++i) content += "今日のタスクは三件です。優先度の高いものから進めましょう。";
            return R"({"id":"chatcmpl-1","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":")" +
                   content + R"("},"finish_reason":"stop"}]})";
        }();
        return text;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A conversation of queries, tool calls with their results and answers, as a working day makes.
std::vector<AgentMessage> conversation() {
    std::vector<AgentMessage> history;
    std::string result;
    for (int i = 0; i < 12; ++i) result += "- [ ] タスク " + std::to_string(i) + " (進行中, 40%)\n";
    for (int i = 0; history.size() < conversationLength; ++i) {
        const auto id = "call_" + std::to_string(i);
        history.push_back(AgentMessage{.role = "user", .content = "今日のタスクを教えて (" + std::to_string(i) + ")"});
        history.push_back(AgentMessage{.role = "assistant",
                                       .toolCalls = std::vector<ToolCall>{{id, "function", {"get_tasks", R"({"status":"all"})"}}},
                                       .messageType = AgentMessage::MessageType::toolCall});
        history.push_back(AgentMessage{.role = "tool",
                                       .content = result,
                                       .toolCallId = id,
                                       .messageType = AgentMessage::MessageType::toolResult});
        history.push_back(AgentMessage{.role = "assistant", .content = "三件あります。"});
    }
    history.resize(conversationLength);
    return history;
}

struct Fixture {
    Fixture() : scope(values), state(TemporalContext::at(Date(0), LocalCalendar::utc()), dependency<SharedValueSource>()) {
        definitions = ToolTable::standard(ToolClients::current()).definitions();
        if (definitions.size() != 15) throw std::runtime_error("expected the fifteen tools");
        state.conversationHistory = conversation();
        state.isProcessing = true;
    }
    DependencyValues values{DependencyValues::Context::test};
    DependencyScope scope;
    LoopbackService service;
    OpenAIClient client = OpenAIClient::liveValue();
    std::vector<ToolDefinition> definitions;
    AIAgentFeature feature;
    AIAgentFeature::State state;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void BM_AssistantTurn(benchmark::State& bench) {
    auto& f = fixture();
    for (auto _ : bench) {
        const auto messages = AgentRequest::messages(f.state.temporalContext, f.state.conversationHistory,
                                                     AIAgentFeature::notCarriedOutResult);
        const auto tools = AgentRequest::tools(f.definitions);
        auto reply = f.client.processAgentQuery(messages, tools, "sk-bench", "gpt-4o", f.service.baseURL(), {});
        auto effect = f.feature.reduce(f.state, AIAgentFeature::LLMResponseReceived{std::move(reply)});
        benchmark::DoNotOptimize(effect);
        f.state.conversationHistory.pop_back();  // the next turn starts from the same conversation
    }
}
BENCHMARK(BM_AssistantTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes to the same service, its answer received; nothing built, nothing read.
void BM_ServiceAlone(benchmark::State& bench) {
    auto& f = fixture();
    const auto messages = AgentRequest::messages(f.state.temporalContext, f.state.conversationHistory,
                                                 AIAgentFeature::notCarriedOutResult);
    const HttpRequest request{HttpRequest::Method::post,
                              f.service.baseURL() + "/chat/completions",
                              {{"Authorization", "Bearer sk-bench"}, {"Content-Type", "application/json"}},
                              JsonText::compact(OpenAIWire::requestBody(messages, AgentRequest::tools(f.definitions), "gpt-4o"))};
    bench.counters["request_bytes"] = static_cast<double>(request.body.size());
    for (auto _ : bench) {
        auto response = Http::send(request, HttpLimits{});
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_ServiceAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv, {{"BM_AssistantTurn", "BM_ServiceAlone"}});
}
