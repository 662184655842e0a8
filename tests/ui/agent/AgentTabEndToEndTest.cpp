// The built application under an X server, a session bus and an accessibility bus of the
// test's own, its chat service a fake OpenAI-compatible one on the loopback set in the
// preferences file, driven the way a screen reader drives it: a question in the AI tab
// that makes the model add a task and list the tasks, then a choice prompt answered by a
// click.
#include "support/FakeChatService.h"
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavlen {
namespace {

using nlohmann::json;
using testing::assistantSays;
using testing::generous;
using testing::readFile;
// The task the model adds; the test looks for it in the task file, in the third request and in the
// Tasks tab.
const std::string taskTitle = "請求書を送る";
// Shown once the first exchange's tool rounds are done, which marks that exchange's end.
const std::string finalAnswer = "「請求書を送る」を追加しました。";
const std::string afterChoice = "週次計画から始めましょう。";

// One chat completion whose single message asks for one tool call. As the OpenAI format carries
// them, the arguments go in as a JSON string, and finish_reason is tool_calls.
std::string toolCalls(const std::string& id, const std::string& name, const json& arguments) {
    json message = {{"role", "assistant"},
                    {"content", nullptr},
                    {"tool_calls", json::array({{{"id", id},
                                                 {"type", "function"},
                                                 {"function", {{"name", name}, {"arguments", arguments.dump()}}}}})}};
    return json{{"choices", json::array({{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}})}}
        .dump();
}

TEST(AgentTabEndToEndTest, AQuestionAddsATaskAndAChoiceIsAnsweredByAClick) {
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    // Replies are served in this order: add_task, get_tasks and text for the first question, then
    // present_choices and text for the second, five requests in all.
    service.answer(testing::FakeChatService::Reply::json(200, toolCalls("call_add", "add_task", {{"title", taskTitle}})));
    service.answer(testing::FakeChatService::Reply::json(200, toolCalls("call_get", "get_tasks", {{"status", "all"}})));
    service.answer(testing::FakeChatService::Reply::json(200, assistantSays(finalAnswer)));
    const json choiceArguments = {{"question", "どれから始めますか？"},
                                  {"selection_type", "single"},
                                  {"choices", json::array({{{"id", "mail"}, {"label", "メール返信"}},
                                                           {{"id", "plan"}, {"label", "週次計画"}}})}};
    service.answer(testing::FakeChatService::Reply::json(200, toolCalls("call_choice", "present_choices", choiceArguments)));
    service.answer(testing::FakeChatService::Reply::json(200, assistantSays(afterChoice)));

    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto& home = desktop.home();
    // The preferences point the application at the fake service and are written before launch.
    std::filesystem::create_directories(home / "config/tavlen");
    {
        std::ofstream preferences(home / "config/tavlen/preferences.json");
        preferences << json{{"openai_api_key", "sk-test"}, {"openai_model", "gpt-4o"}, {"openai_base_url", service.url()}}
                           .dump();
    }
    auto app = desktop.launch();
    testing::OutputDrain output(*app);

    std::optional<testing::AccessibleNode> aiTab;
    // The tab is polled because it appears only once the application has published its accessible
    // tree.
    ASSERT_TRUE(
        testing::eventually([&] { return (aiTab = tree.named(QStringLiteral("AI"))).has_value(); }, true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*aiTab));
    // An ASSERT_* inside this lambda leaves only the lambda, and the test then goes on to its next
    // check.
    const auto ask = [&](const QString& question) {
        std::optional<testing::AccessibleNode> field;
        ASSERT_TRUE(testing::eventually(
            [&] { return (field = tree.named(QStringLiteral("メッセージを入力..."))).has_value(); }, true, generous))
            << output.text();
        ASSERT_TRUE(tree.setText(*field, question));
        const auto send = tree.named(QStringLiteral("Send"));
        ASSERT_TRUE(send.has_value());
        ASSERT_TRUE(tree.activate(*send));
    };
    // Needs an exact name on a visible node; a hidden node with the same name does not count.
    const auto shows = [&](const std::string& text) {
        return tree
            .find([&](const testing::AccessibleNode& node) {
                return node.visible && node.name == QString::fromStdString(text);
            })
            .has_value();
    };

    ask(QStringLiteral("明日やることに請求書を送るを追加して"));
    EXPECT_TRUE(testing::eventually([&] { return shows(finalAnswer); }, true, generous)) << output.text();
    EXPECT_NE(readFile(home / "data/tasks.json").find(taskTitle), std::string::npos);
    const auto requests = service.requests();
    // The question, the add_task result and the get_tasks result.
    ASSERT_EQ(requests.size(), 3u);
    const json first = json::parse(requests[0].body);
    EXPECT_EQ(first["messages"].back()["content"], "明日やることに請求書を送るを追加して");
    const json third = json::parse(requests[2].body);
    EXPECT_FALSE(testing::FakeChatService::toolAnswerFault(requests[2].body).has_value());
    // The third request's last message is the get_tasks result, which must list the task just
    // added.
    EXPECT_NE(third["messages"].back()["content"].get<std::string>().find(taskTitle), std::string::npos)
        << "get_tasks lists the new task: " << third["messages"].back().dump();

    const auto tasksTab = tree.named(QStringLiteral("Tasks"));
    ASSERT_TRUE(tasksTab.has_value());
    ASSERT_TRUE(tree.activate(*tasksTab));
    EXPECT_TRUE(testing::eventually([&] { return shows(taskTitle); }, true, generous)) << output.text();
    // Returning to the AI tab brings back the message field for the second question.
    ASSERT_TRUE(tree.activate(*tree.named(QStringLiteral("AI"))));

    ask(QStringLiteral("今日は何から？"));
    std::optional<testing::AccessibleNode> choice;
    ASSERT_TRUE(testing::eventually(
        [&] {
            // The visible choice labelled 週次計画, the one with id plan.
            return (choice = tree.find([](const testing::AccessibleNode& node) {
                       return node.visible && node.name == QStringLiteral("週次計画");
                   }))
                .has_value();
        },
        true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*choice));
    EXPECT_TRUE(testing::eventually([&] { return shows(afterChoice); }, true, generous)) << output.text();

    // The answer goes back as the call's result, directly after the call.
    const auto all = service.requests();
    // The three requests of the first question, the one answered with present_choices and the one
    // carrying the chosen answer.
    ASSERT_EQ(all.size(), 5u);
    const json messages = json::parse(all[4].body)["messages"];
    std::size_t call = 0;
    // Walks to the assistant message whose first tool call is present_choices; if none matches,
    // call ends equal to the message count.
    while (call < messages.size() && !(messages[call].contains("tool_calls") &&
                                       messages[call]["tool_calls"][0]["function"]["name"] == "present_choices")) {
        ++call;
    }
    // Ensures messages[call + 1] exists; this fails when no present_choices call was found.
    ASSERT_LT(call + 1, messages.size());
    // The next message must be that call's tool result, tied to it by id call_choice and carrying
    // the chosen label.
    EXPECT_EQ(messages[call + 1]["role"], "tool");
    EXPECT_EQ(messages[call + 1]["tool_call_id"], "call_choice");
    EXPECT_NE(messages[call + 1]["content"].get<std::string>().find("週次計画"), std::string::npos);
    EXPECT_FALSE(testing::FakeChatService::toolAnswerFault(all[4].body).has_value());

    // Stops the application's process group with a 10-second grace, and the exit must equal
    // ProcessExit{0, 0}.
    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
}

}  // namespace
}  // namespace tavlen
