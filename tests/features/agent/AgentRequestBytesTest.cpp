#include "clients/openai/OpenAIClient.h"
#include "features/agent/AIAgentFeature.h"
#include "features/agent/ChoiceResult.h"
#include "features/agent/ScriptedTools.h"
#include "support/FakeChatService.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"
#include "support/ToolCalls.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using F = AIAgentFeature;
using Reply = testing::FakeChatService::Reply;
using nlohmann::json;

using testing::call;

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

// The call id and the content of each tool message of a request, in order.
using Answers = std::vector<std::pair<std::string, std::string>>;
Answers toolAnswers(const std::string& body) {
    Answers answers;
    const auto request = json::parse(body);
    for (const auto& message : request["messages"]) {
        if (message["role"] == "tool") answers.emplace_back(message["tool_call_id"], message["content"]);
    }
    return answers;
}

// The assistant's state with `key` and the service's address in its settings.
F::State askingService(const testing::FakeChatService& service, const std::string& key = "sk-test") {
    F::State state;
    state.openAIApiKey.set(key);
    state.openAIBaseURL.set(service.url());
    return state;
}

// The live chat client, and `tools` for the assistant's tools.
std::function<void(DependencyValues&)> liveClient(ToolRegistry tools) {
    return [tools = std::move(tools)](DependencyValues& values) {
        values.set<OpenAIClient>(OpenAIClient::live(HttpLimits{10s, 30s}));
        values.set<ToolRegistry>(tools);
    };
}

// Lets the store take what its effects send until `done` holds for its state.
template <class Done>
void runUntil(testing::TestStore<F>& store, Done done) {
    store.skipReceivedActions();
    for (int step = 0; step < 20 && !done(store.state()); ++step) {
        ASSERT_TRUE(store.executor().waitForJob(30s)) << "the assistant stopped";
        store.skipReceivedActions();
    }
    ASSERT_TRUE(done(store.state()));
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

    testing::TestStore<F> store(askingService(service), F(), liveClient(tools.registry()));
    store.exhaustive = false;
    auto idle = [](const F::State& state) { return !state.isProcessing; };

    // A tool call and a choice prompt; the prompt is answered.
    store.store().send(F::SubmitQuery{"今日は?"});
    runUntil(store, [](const F::State& state) { return state.pendingChoice && !state.isProcessing; });
    store.store().send(F::ChoiceSelected{"a"});
    runUntil(store, idle);
    // The same again, but a new query is typed instead of an answer.
    store.store().send(F::SubmitQuery{"もう一度"});
    runUntil(store, [](const F::State& state) { return state.pendingChoice && !state.isProcessing; });
    store.store().send(F::SubmitQuery{"やめて"});
    runUntil(store, idle);
    // The model answered with nothing at all; the next query must still be accepted.
    store.store().send(F::SubmitQuery{"続けて"});
    runUntil(store, idle);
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
    // The second round numbers its calls as the first did: each result goes with the call
    // of its own round. The prompt left for a new query is answered as not carried out.
    EXPECT_EQ(toolAnswers(requests[3].body), (Answers{{"c1", "三件"},
                                                      {"c2", ChoiceResult::single("A")},
                                                      {"c1", "三件"},
                                                      {"c2", std::string(F::notCarriedOutResult)}}))
        << requests[3].body;
}

// Services that number their calls per reply use "call_0" again in the next reply: the
// second result must reach the model as the second call's answer, not as a call that
// never ran.
TEST(AgentRequestBytesTest, ACallIdThatTheNextReplyUsesAgainGetsItsOwnResult) {
    testing::ScopedTestDependencies dependencies;
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    testing::ScriptedTools tools;
    tools.add("add_task", [](const std::string& arguments) {
        return "追加: " + json::parse(arguments)["title"].get<std::string>();
    });

    auto addTask = [](const char* title) {
        const json arguments = {{"title", title}};
        const json call = {{"id", "call_0"},
                           {"type", "function"},
                           {"function", {{"name", "add_task"}, {"arguments", arguments.dump()}}}};
        return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", {call}}}}}}}}
            .dump();
    };
    service.answer(Reply::json(200, addTask("請求書")));
    service.answer(Reply::json(200, addTask("見積書")));
    service.answer(Reply::json(200, R"({"choices":[{"message":{"role":"assistant","content":"二件追加しました"}}]})"));

    testing::TestStore<F> store(askingService(service), F(), liveClient(tools.registry()));
    store.exhaustive = false;
    store.store().send(F::SubmitQuery{"二つ追加して"});
    runUntil(store, [](const F::State& state) { return !state.isProcessing; });
    EXPECT_EQ(store.state().lastError, std::nullopt);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(toolAnswers(requests[2].body), (Answers{{"call_0", "追加: 請求書"}, {"call_0", "追加: 見積書"}}))
        << requests[2].body;
}

// A service whose error message quotes the Authorization header, and one that echoes the
// key in its answer: the chat shows neither, and no later request carries the key in its
// body.
TEST(AgentRequestBytesTest, TheKeyThatTheServiceRepeatsIsNeitherShownNorSentOn) {
    testing::ScopedTestDependencies dependencies;
    testing::FakeChatService service;
    const std::string key = "sk-live-0123456789abcdef";
    auto text = [](const std::string& content) {
        return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
    };
    service.answer(
        Reply::json(400, json{{"error", {{"message", "Malformed header: Authorization: Bearer " + key}}}}.dump()));
    service.answer(Reply::json(200, text("You sent the key " + key + ".")));
    service.answer(Reply::json(200, text("了解")));

    testing::ScriptedTools noTools;
    testing::TestStore<F> store(askingService(service, key), F(), liveClient(noTools.registry()));
    store.exhaustive = false;
    auto idle = [](const F::State& state) { return !state.isProcessing; };
    store.store().send(F::SubmitQuery{"一"});
    runUntil(store, idle);
    ASSERT_TRUE(store.state().lastError.has_value());
    EXPECT_NE(store.state().lastError->find("Malformed header: Authorization: Bearer [hidden]"), std::string::npos)
        << *store.state().lastError;
    store.store().send(F::SubmitQuery{"二"});
    runUntil(store, idle);
    store.store().send(F::SubmitQuery{"三"});
    runUntil(store, idle);

    for (const auto& message : store.state().conversationHistory)
        EXPECT_EQ(message.content.value_or("").find(key), std::string::npos) << *message.content;
    EXPECT_EQ(store.state().conversationHistory[3].content, "You sent the key [hidden].");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Authorization"), std::vector<std::string>{"Bearer " + key});
        EXPECT_EQ(request.body.find(key), std::string::npos) << request.body;
    }
}

}  // namespace
}  // namespace tavlen
