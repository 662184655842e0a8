/*
 * Tests the agent feature's query loop. A query goes to the chat model behind a system prompt, and
 * any tool calls in the reply are run. Their results are sent back until the model answers in
 * text, a failure ends the query, or the loop guard stops it. The fixture injects a ScriptedChat
 * and ScriptedTools as the OpenAIClient and ToolRegistry dependencies, and each test scripts the
 * replies before driving a TestStore. In that drive, send gives a user action and receive an
 * action an effect produced, each paired with the state change the test expects. Later groups
 * cover choice prompts, parsing of PendingChoice arguments and the MCP backend, which talks to a
 * scripted MCPClient instead of the chat.
 */
#include "base/StandardDependencies.h"
#include "clients/mcp/MCPClient.h"
#include "features/agent/AIAgentFeature.h"
#include "features/agent/ScriptedChat.h"
#include "features/agent/ScriptedTools.h"
#include "features/agent/SystemPrompt.h"
#include "features/agent/ToolCallRunner.h"
#include "support/AnotherHolder.h"
#include "support/ScriptedMCPClient.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"
#include "support/ToolCalls.h"
#include "tools/ToolRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <system_error>
#include <mutex>
#include <set>

namespace tavlen {
namespace {

using F = AIAgentFeature;
using AgentStore = testing::TestStore<F>;
using testing::ScriptedChat;
using testing::ScriptedTools;
using namespace std::chrono_literals;

// The user and assistant helpers set only role and content, so an expected message built with them
// also expects every other field of AgentMessage at its default.
AgentMessage user(std::string text) { return AgentMessage{.role = "user", .content = std::move(text)}; }
AgentMessage assistant(std::string text) { return AgentMessage{.role = "assistant", .content = std::move(text)}; }
// Builds the shape the feature appends for each ToolExecutionCompleted: role "tool", the id of the
// call it answers, and the toolResult message type.
AgentMessage toolResult(std::string id, std::string text) {
    return AgentMessage{.role = "tool",
                        .content = std::move(text),
                        .toolCallId = std::move(id),
                        .messageType = AgentMessage::MessageType::toolResult};
}
using testing::call;
// An assistant message that carries only the calls: no content, and the toolCall message type.
AgentMessage callsMessage(std::vector<ToolCall> calls) {
    return AgentMessage{.role = "assistant",
                        .toolCalls = std::move(calls),
                        .messageType = AgentMessage::MessageType::toolCall};
}
// AgentResponse is filled by position as text, calls, role; callsReply leaves the text empty and
// textReply leaves the calls empty, so each reply is one kind only.
AgentResponse callsReply(std::vector<ToolCall> calls) { return AgentResponse{std::nullopt, std::move(calls), "assistant"}; }
AgentResponse textReply(std::string text) { return AgentResponse{std::move(text), std::nullopt, "assistant"}; }

// The messages of a request after its system prompt.
std::vector<AgentMessage> conversationOf(const ScriptedChat::Request& request) {
    // Skips index 0, where every request in these tests holds the system prompt; the request must
    // have at least one message, or begin() + 1 would pass the end.
    return {request.messages.begin() + 1, request.messages.end()};
}

// Each test gets a fresh chat script and tool set; both are members, so every store a test makes
// shares them, and their counts and requests add up across those stores.
class AIAgentFeatureTest : public ::testing::Test {
protected:
    testing::ScopedTestDependencies dependencies;
    ScriptedChat chat;
    ScriptedTools tools;

    // The default key lets a query reach the chat; passing an empty key takes the refusal path
    // instead. The dependency lambda captures this, so a store must not outlive its fixture.
    std::unique_ptr<AgentStore> makeStore(const std::string& apiKey = "sk-test") {
        F::State state;
        state.openAIApiKey.set(apiKey);
        return std::make_unique<AgentStore>(std::move(state), F(), [this](DependencyValues& values) {
            values.set<OpenAIClient>(chat.client());
            values.set<ToolRegistry>(tools.registry());
        });
    }
};

// One text reply ends the query in a single request: SubmitQuery, then the reply, then
// LoopCompleted.
TEST_F(AIAgentFeatureTest, AQueryEndsWithTheModelsAnswer) {
    chat.script(ScriptedChat::text("こんにちは"));
    auto store = makeStore();
    // The user message is in the history before the request goes out, which is why the recorded
    // request carries it right after the system prompt.
    store->send(F::SubmitQuery{"hello"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("hello"));
    });
    // A reply with text and no calls is followed directly by LoopCompleted, with no ContinueLoop
    // in between.
    store->receive(F::LLMResponseReceived{{"こんにちは", std::nullopt, "assistant"}},
                   [](F::State& state) { state.conversationHistory.push_back(assistant("こんにちは")); });
    store->receive(F::LoopCompleted{}, [](F::State& state) { state.isProcessing = false; });

    // Only one request is made for a text answer; its first message is the system prompt built
    // from the state's temporalContext, so a change to either side shows up here.
    const auto requests = chat.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    ASSERT_EQ(sent.messages.size(), 2u);
    EXPECT_EQ(sent.messages[0], (AgentMessage{.role = "system",
                                              .content = buildSystemPrompt(store->state().temporalContext)}));
    EXPECT_EQ(sent.messages[1], user("hello"));
    // With no settings changed, the request uses the key from makeStore together with the default
    // model and base URL checked below.
    EXPECT_EQ(sent.apiKey, "sk-test");
    EXPECT_EQ(sent.model, "gpt-4o");
    EXPECT_EQ(sent.baseURL, "https://api.openai.com/v1");
}

// Without a key nothing is sent; the refused text is kept in state so it can be put back for the
// user.
TEST_F(AIAgentFeatureTest, AQueryWithoutAKeyIsRefusedAndItsTextGivenBack) {
    auto store = makeStore("");
    // An empty query changes nothing at all; it does not even set the no-key error that the next
    // query sets.
    store->send(F::SubmitQuery{""});
    // Only the error and refusedQuery change; isProcessing stays false and the history gets no
    // user message.
    store->send(F::SubmitQuery{"plan my day"}, [](F::State& state) {
        state.lastError = std::string(F::noKeyError);
        state.refusedQuery = "plan my day";
    });
    EXPECT_TRUE(chat.requests().empty());
}

// A hung request must be cancelled by ClearHistory, so that no late LLMResponseReceived reaches
// the cleared state.
TEST_F(AIAgentFeatureTest, ClearingDuringARequestEndsTheQueryAndDropsItsAnswer) {
    // This reply never comes back on its own, so only cancellation can end the request's effect.
    chat.script(ScriptedChat::hangs());
    auto store = makeStore();
    store->send(F::SubmitQuery{"hello"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("hello"));
    });
    // Waiting until the request has been made ensures the clear lands while the effect is in
    // flight; otherwise the test would only clear an idle store.
    ASSERT_TRUE(chat.waitForRequests(1));
    store->send(F::ClearHistory{}, [](F::State& state) {
        state.isProcessing = false;
        state.conversationHistory.clear();
    });
    // After the remaining effects have run, no action is left pending: the cancelled request
    // produced no answer for the store to receive.
    store->letEffectsRun();
    EXPECT_EQ(store->pendingCount(), 0u);
}

// Three tools, each finishing only after the one behind it: they must run side by side,
// and their results still come in the calls' order.
TEST_F(AIAgentFeatureTest, ToolCallsOfOneReplyRunTogetherAndAnswerInTheCallsOrder) {
    // The mutex, condition variable and finished set are shared by all three tools; each tool
    // marks itself finished and wakes the others.
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> finished;
    // Builds a tool that blocks until the tool named by after has finished. a waits for b, and b
    // waits for c. Run one at a time in call order, a would wait for b for 30 seconds and then
    // throw, so only parallel runs pass.
    auto waitsFor = [&](std::string self, std::optional<std::string> after) {
        // Captures the shared state by reference and self and after by value, because the built
        // lambda outlives this call of waitsFor.
        return [&, self, after](const std::string&) {
            std::unique_lock lock(mutex);
            // With a predicate, wait_for returns false only when the time runs out before the
            // awaited tool is finished; that is the case that throws.
            if (after && !changed.wait_for(lock, 30s, [&] { return finished.contains(*after); }))
                throw std::runtime_error("not run in parallel");
            finished.insert(self);
            changed.notify_all();
            return "result " + self;
        };
    };
    tools.add("a", waitsFor("a", "b"));
    tools.add("b", waitsFor("b", "c"));
    tools.add("c", waitsFor("c", std::nullopt));
    const std::vector<ToolCall> calls{call("1", "a"), call("2", "b"), call("3", "c")};
    chat.script(ScriptedChat::calls(calls));
    chat.script(ScriptedChat::text("done"));

    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::LLMResponseReceived{callsReply(calls)},
                   [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
    // ExecuteTools sets the pending count to the number of calls, 3, and each result then lowers
    // it by one.
    store->receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 3; });
    const char* names[] = {"a", "b", "c"};
    // The tools finish in the order c, b, a, yet the results are received for ids 1, 2 and 3 in
    // turn: they are delivered in the calls' order, not the finishing order.
    for (int i = 0; i < 3; ++i) {
        const auto id = std::to_string(i + 1);
        const std::string result = std::string("result ") + names[i];
        store->receive(F::ToolExecutionCompleted{id, result}, [&](F::State& state) {
            state.conversationHistory.push_back(toolResult(id, result));
            --state.pendingToolExecutionCount;
        });
    }
    // When the count reaches 0, ContinueLoop raises loopCount to 1 and sends the second request.
    store->receive(F::ContinueLoop{}, [](F::State& state) { state.loopCount = 1; });
    store->receive(F::LLMResponseReceived{textReply("done")},
                   [](F::State& state) { state.conversationHistory.push_back(assistant("done")); });
    store->receive(F::LoopCompleted{}, [](F::State& state) {
        state.isProcessing = false;
        state.loopCount = 0;
    });

    const auto requests = chat.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request offers the names of all registered tools.
    EXPECT_EQ(requests[1].toolNames, (std::vector<std::string>{"a", "b", "c"}));
    // The second request carries the user message, the calls message, then one result per call in
    // call order, so every call is answered before the model's next turn.
    EXPECT_EQ(conversationOf(requests[1]),
              (std::vector<AgentMessage>{user("go"), callsMessage(calls), toolResult("1", "result a"),
                                         toolResult("2", "result b"), toolResult("3", "result c")}));
}

// A tool error becomes a result message for the model and the query goes on. An error from the
// chat service itself ends the query.
TEST_F(AIAgentFeatureTest, AFailingToolGivesTheModelItsErrorTextAndAFailingServiceEndsTheQuery) {
    // The ToolError's text appears inside the result string received below, after the prefixes the
    // runner adds.
    tools.add("broken", [](const std::string&) -> std::string { throw ToolError::executionFailed("disk full"); });
    // "missing" is not registered, so its call gets a not-found result instead of failing the
    // whole run.
    const std::vector<ToolCall> calls{call("1", "broken"), call("2", "missing")};
    chat.script(ScriptedChat::calls(calls));
    // The second request, made after ContinueLoop, fails with this message.
    chat.script(ScriptedChat::fails("認証エラー: APIキーが無効です。"));

    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::LLMResponseReceived{callsReply(calls)},
                   [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
    store->receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 2; });
    // The failing tool's result arrives as an ordinary ToolExecutionCompleted, and the count falls
    // from 2 to 1.
    store->receive(F::ToolExecutionCompleted{"1", "エラー: 実行エラー: disk full"}, [](F::State& state) {
        state.conversationHistory.push_back(toolResult("1", "エラー: 実行エラー: disk full"));
        state.pendingToolExecutionCount = 1;
    });
    store->receive(F::ToolExecutionCompleted{"2", "エラー: ツール 'missing' が見つかりません。"}, [](F::State& state) {
        state.conversationHistory.push_back(toolResult("2", "エラー: ツール 'missing' が見つかりません。"));
        state.pendingToolExecutionCount = 0;
    });
    store->receive(F::ContinueLoop{}, [](F::State& state) { state.loopCount = 1; });
    // The service error stops processing, keeps the message in lastError and appends an assistant
    // message that carries the same text after a fixed prefix.
    store->receive(F::ErrorOccurred{AgentError("認証エラー: APIキーが無効です。")}, [](F::State& state) {
        state.isProcessing = false;
        state.lastError = "認証エラー: APIキーが無効です。";
        state.conversationHistory.push_back(assistant("❌ エラーが発生しました: 認証エラー: APIキーが無効です。"));
    });
}

// A thrown error that is not a service error still ends the query; its what() text becomes the
// AgentError's text.
TEST_F(AIAgentFeatureTest, AFailureThatIsNoServiceErrorIsShownByItsDescription) {
    // Scripted replies can also be functions that receive the request's stop_token; this one
    // throws instead of answering.
    chat.script([](const std::stop_token&) -> AgentResponse { throw std::runtime_error("connection refused"); });
    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::ErrorOccurred{AgentError("connection refused")}, [](F::State& state) {
        state.isProcessing = false;
        state.lastError = "connection refused";
        state.conversationHistory.push_back(assistant("❌ エラーが発生しました: connection refused"));
    });
}

// Eleven replies all ask for a tool. After the i-th continuation loopCount is i + 1. The 11th
// continuation would make a 12th request, but at loopCount 11 the guard ends the query instead.
TEST_F(AIAgentFeatureTest, TheEleventhContinuationEndsTheQueryWithTheLimitNotice) {
    tools.add("t", [](const std::string&) { return std::string("ok"); });
    // Eleven scripted replies cover the first request and the ten continuations that are allowed.
    for (int i = 0; i < 11; ++i) chat.script(ScriptedChat::calls({call("c" + std::to_string(i), "t")}));

    auto store = makeStore();
    store->send(F::SubmitQuery{"loop"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("loop"));
    });
    for (int i = 0; i < 11; ++i) {
        const std::vector<ToolCall> calls{call("c" + std::to_string(i), "t")};
        store->receive(F::LLMResponseReceived{callsReply(calls)},
                       [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
        store->receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 1; });
        store->receive(F::ToolExecutionCompleted{calls[0].id, "ok"}, [&](F::State& state) {
            state.conversationHistory.push_back(toolResult(calls[0].id, "ok"));
            state.pendingToolExecutionCount = 0;
        });
        // Traced: when i is 0, the count becomes 1 and request 2 is sent; when i is 9 it becomes
        // 10 and request 11 is sent; when i is 10 it becomes 11, and LoopGuardTriggered follows
        // instead of a request.
        store->receive(F::ContinueLoop{}, [&](F::State& state) { state.loopCount = i + 1; });
    }
    // The guard stops processing, sets the limit error and appends a notice to the history; the
    // scripted replies are never used up past the eleventh.
    store->receive(F::LoopGuardTriggered{}, [](F::State& state) {
        state.isProcessing = false;
        state.lastError = "ループ回数上限に達しました。";
        state.conversationHistory.push_back(assistant("⚠️ 処理が複雑すぎます。より具体的な質問をお願いします。"));
    });
    // Eleven requests in all: the first one plus ten continuations.
    EXPECT_EQ(chat.requests().size(), 11u);
}

// Clearing while tools run must cancel the started runs and keep queued calls from starting at
// all.
TEST_F(AIAgentFeatureTest, ClearingDuringAToolRunCancelsItAndStartsNoFurtherCall) {
    // Each tool blocks until openGate and then returns "late".
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) tools.add(name, tools.gated("late"));
    std::vector<ToolCall> calls;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) calls.push_back(call(std::string("id-") + name, name));
    chat.script(ScriptedChat::calls(calls));

    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::LLMResponseReceived{callsReply(calls)},
                   [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
    store->receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 6; });
    // This waits until as many runs as F::toolRunPool have begun, so the clear happens with the
    // pool full.
    ASSERT_TRUE(tools.waitForStarts(static_cast<int>(F::toolRunPool)));
    store->send(F::ClearHistory{}, [](F::State& state) {
        state.conversationHistory.clear();
        state.isProcessing = false;
        state.pendingToolExecutionCount = 0;
    });
    // Opening the gate lets the started runs return. Their results must not reach the cleared
    // store, which pendingCount checks.
    tools.openGate();
    store->letEffectsRun();
    EXPECT_EQ(store->pendingCount(), 0u);
    // The start count stays at the pool size: no call that was waiting for a free slot started
    // after the clear.
    EXPECT_EQ(tools.started(), static_cast<int>(F::toolRunPool));
}

// A run that passes toolRunLimit gets a timed-out error result, and the query continues with it.
TEST_F(AIAgentFeatureTest, AToolRunPastItsLimitIsReportedAsAnError) {
    // Sleeps on the test's clock for twice the limit: given up at the limit, back after it.
    tools.add("slow", [](const std::string&) {
        // The clock comes from the store's dependencies, so this sleep ends only as the store's
        // clock is advanced.
        dependency<ClockKey>()->sleep(2 * F::toolRunLimit, {});
        return std::string("too late");
    });
    tools.add("quick", [](const std::string&) { return std::string("quick"); });
    const std::vector<ToolCall> calls{call("1", "slow"), call("2", "quick")};
    chat.script(ScriptedChat::calls(calls));
    chat.script(ScriptedChat::text("ok"));

    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::LLMResponseReceived{callsReply(calls)},
                   [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
    store->receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 2; });
    // Both runs have begun before the clock moves; quick has nothing to wait for.
    ASSERT_TRUE(tools.waitForStarts(2));
    // Advancing exactly the limit gives up the slow run while its sleep still has one limit to go.
    store->advance(F::toolRunLimit);
    // The timeout text comes from the runner's own builder and starts with the same prefix as
    // other tool errors, so the model reads it as a failed call.
    const auto timedOut = ToolCallRunner::timedOutResult(F::toolRunLimit);
    EXPECT_TRUE(timedOut.starts_with("エラー: "));
    // The given-up slow call is still answered first, because results follow the calls' order even
    // though quick finished earlier.
    store->receive(F::ToolExecutionCompleted{"1", timedOut}, [&](F::State& state) {
        state.conversationHistory.push_back(toolResult("1", timedOut));
        state.pendingToolExecutionCount = 1;
    });
    store->receive(F::ToolExecutionCompleted{"2", "quick"}, [](F::State& state) {
        state.conversationHistory.push_back(toolResult("2", "quick"));
        state.pendingToolExecutionCount = 0;
    });
    store->receive(F::ContinueLoop{}, [](F::State& state) { state.loopCount = 1; });
    store->receive(F::LLMResponseReceived{textReply("ok")},
                   [](F::State& state) { state.conversationHistory.push_back(assistant("ok")); });
    store->receive(F::LoopCompleted{}, [](F::State& state) {
        state.isProcessing = false;
        state.loopCount = 0;
    });
    // Advancing a second limit reaches the end of the sleep; the run returns "too late", and no
    // action comes from it.
    store->advance(F::toolRunLimit);  // the given-up run returns; its late result is dropped
}

// A tool that waits on another program (git) is told to stop with its call: when the
// conversation is cleared, and when the call is given up at the limit. Neither waits
// for the program's own end.
TEST_F(AIAgentFeatureTest, AToolWaitingOnAProgramIsStoppedWhenItsCallEnds) {
    // A stoppable tool blocks until it is told to stop and counts each stop. The test checks that
    // both the clear and the timeout send that stop.
    tools.addStoppable("git", tools.waitingForStop());
    const std::vector<ToolCall> calls{call("1", "git")};
    // Drives a store from the query to ExecuteTools, so that one call is running.
    const auto startRun = [&](AgentStore& store) {
        store.send(F::SubmitQuery{"go"}, [](F::State& state) {
            state.isProcessing = true;
            state.conversationHistory.push_back(user("go"));
        });
        store.receive(F::LLMResponseReceived{callsReply(calls)},
                      [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
        store.receive(F::ExecuteTools{calls}, [](F::State& state) { state.pendingToolExecutionCount = 1; });
    };

    chat.script(ScriptedChat::calls(calls));
    auto cleared = makeStore();
    startRun(*cleared);
    ASSERT_TRUE(tools.waitForStarts(1));
    cleared->send(F::ClearHistory{}, [](F::State& state) {
        state.conversationHistory.clear();
        state.isProcessing = false;
        state.pendingToolExecutionCount = 0;
    });
    // finish lets the store's work end; one stop is counted, so the clear stopped the run without
    // waiting for it to return.
    cleared->finish();
    EXPECT_EQ(tools.stopped(), 1);

    // The second store shares the fixture's chat and tools, so the start and stop counts go on
    // from 1.
    chat.script(ScriptedChat::calls(calls));
    chat.script(ScriptedChat::text("ok"));
    auto givenUp = makeStore();
    startRun(*givenUp);
    ASSERT_TRUE(tools.waitForStarts(2));
    // The timeout at the limit also stops the run, which takes the stop count to 2 once the query
    // is done.
    givenUp->advance(F::toolRunLimit);
    const auto timedOut = ToolCallRunner::timedOutResult(F::toolRunLimit);
    givenUp->receive(F::ToolExecutionCompleted{"1", timedOut}, [&](F::State& state) {
        state.conversationHistory.push_back(toolResult("1", timedOut));
        state.pendingToolExecutionCount = 0;
    });
    givenUp->receive(F::ContinueLoop{}, [](F::State& state) { state.loopCount = 1; });
    givenUp->receive(F::LLMResponseReceived{textReply("ok")},
                     [](F::State& state) { state.conversationHistory.push_back(assistant("ok")); });
    givenUp->receive(F::LoopCompleted{}, [](F::State& state) {
        state.isProcessing = false;
        state.loopCount = 0;
    });
    givenUp->finish();
    EXPECT_EQ(tools.stopped(), 2);
}

using S = AgentMessage::Suggestion;

// A reply that asks the user; the prompt is on screen, the loop waits.
class AIAgentChoiceTest : public AIAgentFeatureTest {
protected:
    std::unique_ptr<AgentStore> store;
    ToolCall choiceCall;

    // Scripts the choice call and then "thanks". ExecuteTools with no other tools only sets
    // pendingChoice and leaves the pending count alone. PresentChoiceUI appends the prompt and
    // clears isProcessing, so the answer waits on the user.
    void present(const std::string& arguments, const PendingChoice& expected, const AgentMessage& prompt) {
        choiceCall = call("choice-1", "present_choices", arguments);
        chat.script(ScriptedChat::calls({choiceCall}));
        chat.script(ScriptedChat::text("thanks"));
        store = makeStore();
        store->send(F::SubmitQuery{"summarise"}, [](F::State& state) {
            state.isProcessing = true;
            state.conversationHistory.push_back(user("summarise"));
        });
        store->receive(F::LLMResponseReceived{callsReply({choiceCall})},
                       [&](F::State& state) { state.conversationHistory.push_back(callsMessage({choiceCall})); });
        // expected is the PendingChoice that the call's arguments are read into, including its
        // defaults.
        store->receive(F::ExecuteTools{{choiceCall}}, [&](F::State& state) { state.pendingChoice = expected; });
        store->receive(F::PresentChoiceUI{}, [&](F::State& state) {
            state.conversationHistory.push_back(prompt);
            state.isProcessing = false;
        });
    }

    // Receives the answer's continuation and the model's reply; gives the request that carried the answer.
    ScriptedChat::Request continueWith() {
        store->receive(F::ContinueLoop{}, [](F::State& state) { state.loopCount = 1; });
        store->receive(F::LLMResponseReceived{textReply("thanks")},
                       [](F::State& state) { state.conversationHistory.push_back(assistant("thanks")); });
        store->receive(F::LoopCompleted{}, [](F::State& state) {
            state.isProcessing = false;
            state.loopCount = 0;
        });
        // The last recorded request is the one made after the answer, since present scripted only
        // the call and this reply.
        return chat.requests().back();
    }

    // The history with the answer messages added.
    static void answered(F::State& state, const std::string& shown, const std::string& result) {
        state.conversationHistory.push_back(user(shown));
        state.conversationHistory.push_back(toolResult("choice-1", result));
        state.pendingChoice.reset();
        state.isProcessing = true;
    }

    // Fixed id and question match what present's arguments produce; every other field stays at its
    // default.
    static PendingChoice choice(std::vector<PendingChoice::Choice> choices,
                                PendingChoice::SelectionType type = PendingChoice::SelectionType::single) {
        PendingChoice expected;
        expected.toolCallId = "choice-1";
        expected.question = "いつ?";
        expected.choices = std::move(choices);
        expected.selectionType = type;
        return expected;
    }
    // The prompt message shows the question as its content and the choices as suggestions.
    static AgentMessage prompt(std::vector<S> suggestions) {
        return AgentMessage{.role = "assistant", .content = "いつ?", .suggestions = std::move(suggestions)};
    }
};

TEST_F(AIAgentChoiceTest, ASingleChoiceShowsItsButtonsAndAnswersWithTheLabel) {
    // A choice with a number for its id is skipped; of two with one id the first stays.
    present(R"({"question": "いつ?", "choices": [{"id": "today", "label": "今日"}, {"id": 7, "label": "x"},)"
            R"( {"id": "week", "label": "今週"}, {"id": "today", "label": "dup"}]})",
            choice({{"today", "今日"}, {"week", "今週"}}),
            prompt({{"choice:today", "今日", S::SuggestionType::single},
                    {"choice:week", "今週", S::SuggestionType::single}}));
    // Selecting by id answers with the label: "week" is shown to the user and sent to the model as
    // "今週".
    store->send(F::ChoiceSelected{"week"},
                [](F::State& state) { answered(state, "今週", R"({"selected": ["今週"]})"); });
    const auto sent = conversationOf(continueWith());
    // The answer to the call follows the call; the prompt and the user's answer come after it.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1].toolCalls, std::optional<std::vector<ToolCall>>({choiceCall}));
    EXPECT_EQ(sent[2], toolResult("choice-1", R"({"selected": ["今週"]})"));
    EXPECT_EQ(sent[3].content, "いつ?");
    EXPECT_EQ(sent[4], user("今週"));
}

TEST_F(AIAgentChoiceTest, TwoTickedChoicesAnswerWithTheirLabelsInTheChoicesOrder) {
    const auto multiple = PendingChoice::SelectionType::multiple;
    // A multiple choice gets one button per choice plus a confirm action with the default label.
    present(R"({"question": "いつ?", "selection_type": "multiple", "choices": [{"id": "a", "label": "Git"},)"
            R"( {"id": "b", "label": "Obsidian"}, {"id": "c", "label": "メモ"}]})",
            choice({{"a", "Git"}, {"b", "Obsidian"}, {"c", "メモ"}}, multiple),
            prompt({{"choice:a", "Git", S::SuggestionType::multiple},
                    {"choice:b", "Obsidian", S::SuggestionType::multiple},
                    {"choice:c", "メモ", S::SuggestionType::multiple},
                    {"choice_confirm", "決定", S::SuggestionType::action}}));
    store->send(F::ChoiceConfirmed{});  // nothing ticked yet
    // The expected ids are listed in the choices' order, whatever the order of ticking. Traced: c,
    // then b, then a are ticked, and b is ticked again, which removes it, leaving a and c.
    store->send(F::ChoiceToggled{"c"}, [](F::State& state) { state.pendingChoice->selectedIds = {"c"}; });
    store->send(F::ChoiceToggled{"b"}, [](F::State& state) { state.pendingChoice->selectedIds = {"b", "c"}; });
    store->send(F::ChoiceToggled{"a"}, [](F::State& state) { state.pendingChoice->selectedIds = {"a", "b", "c"}; });
    store->send(F::ChoiceToggled{"b"}, [](F::State& state) { state.pendingChoice->selectedIds = {"a", "c"}; });
    // The labels of the ticked choices are joined with ", " for the user message and sent as a
    // JSON array in the choices' order.
    store->send(F::ChoiceConfirmed{},
                [](F::State& state) { answered(state, "Git, メモ", R"({"selected": ["Git", "メモ"]})"); });
    continueWith();
}

TEST_F(AIAgentChoiceTest, AFreeTextAnswerIsTrimmedAndEscapedIntoValidJson) {
    present(R"({"question": "いつ?", "allow_custom": true, "choices": [{"id": "a", "label": "A"}]})",
            [] {
                auto expected = choice({{"a", "A"}});
                expected.allowCustom = true;
                return expected;
            }(),
            prompt({{"choice:a", "A", S::SuggestionType::single}}));
    // The typed text starts with an ideographic space and ends with a space and a newline.
    // Trimming removes both ends, ideographic space included, but keeps the inner newline and the
    // control character.
    const std::string typed = "\u3000 He said \"hi\" \\ then\nleft\x01 \n";
    const std::string text = "He said \"hi\" \\ then\nleft\x01";
    store->send(F::CustomInputTextChanged{typed}, [&](F::State& state) { state.pendingChoice->customInputText = typed; });
    // Text submitted before the custom row is opened is ignored.
    store->send(F::CustomInputSubmitted{});  // the row is not open
    // Selecting the custom row opens it; only then does a submit count.
    store->send(F::CustomInputSelected{}, [](F::State& state) { state.pendingChoice->isCustomInputMode = true; });
    store->send(F::CustomInputTextChanged{" \n\u3000"},
                [](F::State& state) { state.pendingChoice->customInputText = " \n\u3000"; });
    // Text that is only whitespace trims to nothing, so this submit does nothing.
    store->send(F::CustomInputSubmitted{});  // blank
    store->send(F::CustomInputTextChanged{typed}, [&](F::State& state) { state.pendingChoice->customInputText = typed; });
    const std::string result = R"({"selected": ["He said \"hi\" \\ then\nleft\u0001"], "is_custom": true})";
    store->send(F::CustomInputSubmitted{}, [&](F::State& state) { answered(state, text, result); });
    // Parsing the result back checks that it is valid JSON and that it holds exactly the trimmed
    // text.
    const auto parsed = nlohmann::json::parse(result);
    EXPECT_EQ(parsed["selected"][0], text);
    EXPECT_EQ(parsed["is_custom"], true);
    continueWith();
}

TEST_F(AIAgentChoiceTest, ANewQueryRetiresTheWaitingChoiceAndItsCallIsAnsweredAsNotCarriedOut) {
    present(R"({"question": "いつ?", "choices": [{"id": "a", "label": "A"}]})", choice({{"a", "A"}}),
            prompt({{"choice:a", "A", S::SuggestionType::single}}));
    // A new query while a choice waits drops the choice and starts over with the new user message.
    store->send(F::SubmitQuery{"never mind"}, [](F::State& state) {
        state.pendingChoice.reset();
        state.isProcessing = true;
        state.conversationHistory.push_back(user("never mind"));
    });
    store->receive(F::LLMResponseReceived{textReply("thanks")},
                   [](F::State& state) { state.conversationHistory.push_back(assistant("thanks")); });
    store->receive(F::LoopCompleted{}, [](F::State& state) { state.isProcessing = false; });
    store->send(F::ChoiceSelected{"a"});  // retired: nothing happens
    // The last request holds five messages: the first query, the choice call, the not-carried-out
    // answer to it, the prompt and the new query. The call thus stays answered before the prompt.
    const auto sent = conversationOf(chat.requests().back());
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2], toolResult("choice-1", std::string(F::notCarriedOutResult)));
    EXPECT_EQ(sent[4], user("never mind"));
}

// A choice in the same reply as a running tool waits for that tool, and it cannot be answered
// until it is shown.
TEST_F(AIAgentFeatureTest, AChoiceWaitsForTheToolsBesideItAndCannotBeAnsweredMeanwhile) {
    tools.add("slow", tools.gated("slow result"));
    const std::vector<ToolCall> calls{call("1", "slow"),
                                      call("2", "present_choices", R"({"choices": [{"id": "a", "label": "A"}]})")};
    chat.script(ScriptedChat::calls(calls));
    auto store = makeStore();
    store->send(F::SubmitQuery{"go"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("go"));
    });
    store->receive(F::LLMResponseReceived{callsReply(calls)},
                   [&](F::State& state) { state.conversationHistory.push_back(callsMessage(calls)); });
    // Only the slow tool is counted as pending; the choice is read from its own call and set aside
    // until the count reaches 0.
    store->receive(F::ExecuteTools{calls}, [&](F::State& state) {
        state.pendingChoice = PendingChoice::fromCall(calls[1]);
        state.pendingToolExecutionCount = 1;
    });
    // Selecting before PresentChoiceUI changes nothing, because the prompt is not on screen yet.
    store->send(F::ChoiceSelected{"a"});  // not shown yet
    tools.openGate();
    store->receive(F::ToolExecutionCompleted{"1", "slow result"}, [](F::State& state) {
        state.conversationHistory.push_back(toolResult("1", "slow result"));
        state.pendingToolExecutionCount = 0;
    });
    // The prompt appears only after the slow result. With no question in the arguments its content
    // is empty, and the button gives only an id and a label.
    store->receive(F::PresentChoiceUI{}, [](F::State& state) {
        state.conversationHistory.push_back(
            AgentMessage{.role = "assistant", .content = "", .suggestions = std::vector<S>{{"choice:a", "A"}}});
        state.isProcessing = false;
    });
}

// Each case gives arguments and whether they read into a choice. For readable ones it also gives
// the expected selection type and the number of choices kept.
TEST(PendingChoiceTest, ReadsTheCallsArgumentsWithTheirDefaults) {
    struct Case {
        const char* arguments;
        bool readable;
        PendingChoice::SelectionType type = PendingChoice::SelectionType::single;
        std::size_t choices = 0;
    };
    // A missing choices list, a choice that is not an object, a top-level array or text that is
    // not JSON is unreadable. A choice with a numeric id is dropped; when none are left, the
    // arguments are unreadable. "Multiple" in the wrong case falls back to single. A choice
    // without a label is dropped, so one of two remains.
    const Case cases[] = {
        {R"({"question": "q"})", false},
        {R"({"choices": [{"id": "a", "label": "A"}, 3]})", false},
        {R"({"choices": [{"id": 1, "label": "A"}]})", false},
        {R"([{"id": "a", "label": "A"}])", false},
        {R"(not json)", false},
        {R"({"choices": [{"id": "a", "label": "A"}], "selection_type": "Multiple"})", true,
         PendingChoice::SelectionType::single, 1},
        {R"({"choices": [{"id": "a", "label": "A"}, {"id": "b"}], "selection_type": "multiple"})", true,
         PendingChoice::SelectionType::multiple, 1},
    };
    // Every readable case here gives no question and leaves the optional fields out, so each one
    // must come back with the same defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto choice = PendingChoice::fromCall(call("x", "present_choices", c.arguments));
        ASSERT_EQ(choice.has_value(), c.readable);
        if (!choice) continue;
        EXPECT_EQ(choice->selectionType, c.type);
        EXPECT_EQ(choice->choices.size(), c.choices);
        EXPECT_EQ(choice->question, "");
        EXPECT_EQ(choice->actionLabel, "決定");
        EXPECT_FALSE(choice->allowCustom);
        EXPECT_EQ(choice->customPlaceholder, "その他の内容を入力...");
    }
}

// The MCP route skips the chat: queries go to the scripted MCP server, together with the whole
// history.
class AIAgentMCPTest : public AIAgentFeatureTest {
protected:
    testing::ScriptedMCPClient server;
    std::unique_ptr<AgentStore> store;

    void SetUp() override {
        F::State initial;
        initial.aiBackend.set(AIBackend::mcp);  // no key is needed on this route
        initial.mcpServerCommand.set("/opt/server");
        // The extra spaces around and between the arguments are dropped when the arguments are
        // split, as the expected connect shows.
        initial.mcpServerArgs.set(" --flag  value ");
        // The history starts with a calls message and its result, to show what the server receives
        // for messages that are not plain text.
        initial.conversationHistory = {callsMessage({call("1", "t")}), toolResult("1", "tool says")};
        store = std::make_unique<AgentStore>(std::move(initial), F(),
                                             [&](DependencyValues& values) { values.set<MCPClient>(server.client()); });
    }

    // On this backend SubmitQuery itself changes no state; the work comes back as
    // MCPQuerySubmitted and then the server's MCPResponseReceived.
    void ask(const std::string& query, const std::string& answer) {
        server.answerSendMessage(answer);
        store->send(F::SubmitQuery{query});
        store->receive(F::MCPQuerySubmitted{query}, [&](F::State& state) {
            state.isProcessing = true;
            state.conversationHistory.push_back(user(query));
        });
        store->receive(F::MCPResponseReceived{answer}, [&](F::State& state) {
            state.isProcessing = false;
            state.conversationHistory.push_back(assistant(answer));
        });
    }
};

TEST_F(AIAgentMCPTest, SendsTheWholeConversationToTheServerItStarts) {
    ask("hi", "server answer");
    ask("again", "");  // an empty answer is an empty message all the same
    using Connect = testing::ScriptedMCPClient::Connect;
    // Two queries make only one connect; the open connection is reused while the settings stay the
    // same.
    EXPECT_EQ(server.connects(), (std::vector<Connect>{{"/opt/server", {"--flag", "value"}}}));
    const auto sent = server.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    // Messages go as role and content pairs; the calls message, which has no text, goes as an
    // assistant message with empty content.
    EXPECT_EQ(sent[0], (std::vector<MCPMessage>{{"assistant", ""}, {"tool", "tool says"}, {"user", "hi"}}));
    // The second send holds the three earlier messages, the first answer and the new query: five
    // in all.
    EXPECT_EQ(sent[1].size(), 5u);
}

TEST_F(AIAgentMCPTest, ReconnectsWhenTheSettingsNameAnotherServerOrTheServerHasExited) {
    using Connect = testing::ScriptedMCPClient::Connect;
    ask("1", "a");
    // Changing the arguments setting makes the next query connect again with the new arguments.
    testing::anotherHolder(store->state().mcpServerArgs).set("--other");
    ask("2", "b");
    // After the server exits, the same settings connect again.
    server.serverExits();
    ask("3", "c");
    // An empty command names no server: the open connection serves.
    testing::anotherHolder(store->state().mcpServerCommand).set("");
    ask("4", "d");
    // Three connects: the first one, one after the arguments changed and one after the exit; the
    // fourth query used the open connection.
    EXPECT_EQ(server.connects(), (std::vector<Connect>{{"/opt/server", {"--flag", "value"}},
                                                       {"/opt/server", {"--other"}},
                                                       {"/opt/server", {"--other"}}}));
    EXPECT_EQ(server.sentMessages().size(), 4u);
}

TEST_F(AIAgentFeatureTest, TheMCPBackendWithoutACommandOrAWorkingServerSaysWhy) {
    testing::ScriptedMCPClient server;
    // Every connect attempt on this server fails with this system error.
    server.failConnect(std::make_exception_ptr(std::system_error(ENOENT, std::generic_category(), "cannot start /opt/none")));
    F::State initial;
    initial.aiBackend.set(AIBackend::mcp);
    AgentStore store(std::move(initial), F(),
                     [&](DependencyValues& values) { values.set<MCPClient>(server.client()); });

    store.send(F::SubmitQuery{"hi"});
    store.receive(F::MCPQuerySubmitted{"hi"}, [](F::State& state) {
        state.isProcessing = true;
        state.conversationHistory.push_back(user("hi"));
    });
    // With no command set, the query fails before any connect. lastError and the assistant message
    // each wrap the text in their own prefix.
    store.receive(F::MCPError{"MCP server command is not configured."}, [](F::State& state) {
        state.isProcessing = false;
        state.lastError = "MCP Error: MCP server command is not configured.";
        state.conversationHistory.push_back(assistant("❌ MCPエラー: MCP server command is not configured."));
    });
    testing::anotherHolder(store.state().mcpServerCommand).set("/opt/none");
    // The expected text is what() of an equal system_error, so the failure's description reaches
    // the user unchanged inside the prefixes.
    const std::string failure = std::system_error(ENOENT, std::generic_category(), "cannot start /opt/none").what();
    store.send(F::SubmitQuery{"hi"});
    store.receive(F::MCPQuerySubmitted{"hi"}, [](F::State& state) {
        state.isProcessing = true;
        // Starting a new query clears the error left by the one before.
        state.lastError.reset();
        state.conversationHistory.push_back(user("hi"));
    });
    store.receive(F::MCPError{failure}, [&](F::State& state) {
        state.isProcessing = false;
        state.lastError = "MCP Error: " + failure;
        state.conversationHistory.push_back(assistant("❌ MCPエラー: " + failure));
    });
}

}  // namespace
}  // namespace tavlen
