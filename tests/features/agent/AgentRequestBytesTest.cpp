#include "clients/openai/OpenAIClient.h"
#include "features/agent/AIAgentFeature.h"
#include "features/agent/ScriptedTools.h"
#include "support/FakeChatService.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using F = AIAgentFeature;
using Reply = testing::FakeChatService::Reply;
using nlohmann::json;

ToolCall call(std::string id, std::string name, std::string arguments) {
    return ToolCall{std::move(id), "function", {std::move(name), std::move(arguments)}};
}

// The roles of a request's messages, with the call id of each tool message.
std::vector<std::string> shape(const std::string& body) {
    std::vector<std::string> roles;
    const auto request = json::parse(body);
    for (const auto& message : request["messages"]) {
        auto role = message["role"].get<std::string>();
        if (role == "tool") role += ":" + message["tool_call_id"].get<std::string>();
        roles.push_back(role);
    }
    return roles;
}

// The live chat client against a service that refuses, as the real ones do, a tool call
// not followed by its answers: a choice prompt answered, a prompt left for a new query
// and an empty reply must all leave every later request acceptable.
TEST(AgentRequestBytesTest, EveryRequestAnswersEachToolCallRightAfterIt) {
    testing::ScopedTestDependencies dependencies;
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    testing::ScriptedTools tools;
    tools.add("get_tasks", [](const std::string&) { return std::string("三件"); });

    const std::string choice = R"({"question":"どれ?","choices":[{"id":"a","label":"A"}]})";
    const std::vector<ToolCall> calls{call("c1", "get_tasks", "{}"), call("c2", "present_choices", choice)};
    const json first = {{"choices",
                         {{{"message",
                            {{"role", "assistant"},
                             {"content", nullptr},
                             {"tool_calls",
                              {{{"id", "c1"}, {"type", "function"}, {"function", {{"name", "get_tasks"}, {"arguments", "{}"}}}},
                               {{"id", "c2"},
                                {"type", "function"},
                                {"function", {{"name", "present_choices"}, {"arguments", choice}}}}}}}}}}}};
    auto text = [](const char* content) {
        return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
    };
    service.answer(Reply::json(200, first.dump()));
    service.answer(Reply::json(200, text("了解")));
    service.answer(Reply::json(200, first.dump()));
    service.answer(Reply::json(200, R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[]}}]})"));
    service.answer(Reply::json(200, text("はい")));

    F::State initial;
    initial.openAIApiKey.set("sk-test");
    initial.openAIBaseURL.set(service.url());
    testing::TestStore<F> store(std::move(initial), F(), [&](DependencyValues& values) {
        values.set<OpenAIClient>(OpenAIClient::live(HttpLimits{10s, 30s}));
        values.set<ToolRegistry>(tools.registry());
    });
    store.exhaustive = false;
    auto runUntil = [&](auto done) {
        store.skipReceivedActions();
        for (int step = 0; step < 20 && !done(store.state()); ++step) {
            ASSERT_TRUE(store.executor().waitForJob(30s)) << "the assistant stopped";
            store.skipReceivedActions();
        }
        ASSERT_TRUE(done(store.state()));
    };
    auto idle = [](const F::State& state) { return !state.isProcessing; };

    // A tool call and a choice prompt; the prompt is answered.
    store.store().send(F::SubmitQuery{"今日は?"});
    runUntil([](const F::State& state) { return state.pendingChoice && !state.isProcessing; });
    store.store().send(F::ChoiceSelected{"a"});
    runUntil(idle);
    // The same again, but a new query is typed instead of an answer.
    store.store().send(F::SubmitQuery{"もう一度"});
    runUntil([](const F::State& state) { return state.pendingChoice && !state.isProcessing; });
    store.store().send(F::SubmitQuery{"やめて"});
    runUntil(idle);
    // The model answered with nothing at all; the next query must still be accepted.
    store.store().send(F::SubmitQuery{"続けて"});
    runUntil(idle);
    EXPECT_EQ(store.state().lastError, std::nullopt);
    EXPECT_EQ(store.state().conversationHistory.back().content, "はい");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& request : requests)
        EXPECT_EQ(testing::FakeChatService::toolAnswerFault(request.body), std::nullopt) << request.body;
    using Roles = std::vector<std::string>;
    EXPECT_EQ(shape(requests[1].body),
              (Roles{"system", "user", "assistant", "tool:c1", "tool:c2", "assistant", "user"}));
    const auto last = json::parse(requests[4].body)["messages"];
    const auto& empty = last[last.size() - 2];
    EXPECT_EQ(empty, (json{{"role", "assistant"}, {"content", ""}}));
    // The prompt left for a new query: its call is answered as not carried out.
    const auto retired = json::parse(requests[3].body)["messages"];
    bool found = false;
    for (const auto& message : retired) {
        if (message["role"] == "tool" && message["content"] == F::notCarriedOutResult) found = true;
    }
    EXPECT_TRUE(found) << requests[3].body;
}

}  // namespace
}  // namespace tavlen
