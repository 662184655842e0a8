// The built application under a desktop of the test's own, its chat service a scripted
// OpenAI-compatible one on the loopback: the assistant adds tasks while MCP clients add
// tasks through the application's socket, at the same time; and the task file refuses
// every write while the assistant and the user change the list, and at the quit.
#include "model/TaskCollection.h"
#include "support/FakeChatService.h"
#include "support/ImmutableFile.h"
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/FakeNotificationServer.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using nlohmann::json;
using testing::assistantSays;
using testing::generous;
using testing::readFile;
constexpr int generousForManyWriters = 120000;

// One answer of the model that calls add_task once per title.
std::string addTaskCalls(const std::vector<std::string>& titles) {
    json calls = json::array();
    for (std::size_t n = 0; n < titles.size(); ++n) {
        calls.push_back({{"id", "call_" + std::to_string(n)},
                         {"type", "function"},
                         {"function", {{"name", "add_task"}, {"arguments", json{{"title", titles[n]}}.dump()}}}});
    }
    const json message = {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", calls}};
    return json{{"choices", json::array({{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}})}}
        .dump();
}

void writeAll(int fd, std::string bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        ASSERT_GT(written, 0) << "the client's server stopped reading";
        bytes.erase(0, static_cast<std::size_t>(written));
    }
}

// The next line `child` prints, without its end; none when its output ends or nothing comes
// for a long time.
std::optional<std::string> nextLine(ChildProcess& child, std::string& pending) {
    for (;;) {
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            auto line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd fd{child.stdoutFd(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, generousForManyWriters);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[4096];
        const auto count = ::read(child.stdoutFd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(count));
    }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// How often each title is in the task file; empty while it cannot be read.
std::map<std::string, int> titlesInFile(const std::filesystem::path& file) {
    std::map<std::string, int> counted;
    const auto tasks = json::parse(readFile(file), nullptr, false);
    if (!tasks.is_array()) return counted;
    for (const auto& task : tasks) ++counted[task.value("title", std::string())];
    return counted;
}

// The fault this guards against: tasks the assistant had added, and told the model so, were
// dropped when the application took over a version of the file that the server wrote for a
// client while the assistant's tasks waited for their write.
TEST(TaskFileEndToEndTest, TasksTheAssistantAndMCPClientsAddAtTheSameTimeAreAllInTheFileOnce) {
    constexpr int byAssistant = 100;
    constexpr int clients = 2;
    std::vector<std::string> assistantTitles;
    for (int n = 0; n < byAssistant; ++n) assistantTitles.push_back("assistant " + std::to_string(n));
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    service.answer(testing::FakeChatService::Reply::json(200, addTaskCalls(assistantTitles)));
    service.answer(testing::FakeChatService::Reply::json(200, assistantSays("タスクをまとめて追加しました。")));

    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto& home = desktop.home();
    std::filesystem::create_directories(home / "config/tavlen");
    {
        std::ofstream preferences(home / "config/tavlen/preferences.json");
        preferences << json{{"openai_api_key", "sk-test"},
                            {"openai_model", "gpt-4o"},
                            {"openai_base_url", service.url()}}
                           .dump();
    }
    auto app = desktop.launch();
    testing::OutputDrain output(*app);
    std::optional<testing::AccessibleNode> aiTab;
    ASSERT_TRUE(testing::eventually([&] { return (aiTab = tree.named(QStringLiteral("AI"))).has_value(); }, true,
                                    generousForManyWriters))
        << output.text();
    ASSERT_TRUE(tree.activate(*aiTab));
    std::optional<testing::AccessibleNode> field;
    ASSERT_TRUE(
        testing::eventually([&] { return (field = tree.named(QStringLiteral("メッセージを入力..."))).has_value(); },
                            true, generousForManyWriters))
        << output.text();
    ASSERT_TRUE(tree.setText(*field, QStringLiteral("今週のタスクを全部追加して")));

    std::vector<std::unique_ptr<ChildProcess>> forwarders;
    for (int client = 0; client < clients; ++client) forwarders.push_back(desktop.launch({"--mcp"}));
    const auto send = tree.named(QStringLiteral("Send"));
    ASSERT_TRUE(send.has_value());
    ASSERT_TRUE(tree.activate(*send));

    // The clients add one task after another, each after the answer to the last, until
    // well after the model was told of the assistant's tasks: their writes land while the
    // assistant's tasks wait for theirs.
    std::vector<std::string> pending(clients);
    int rounds = 0;
    int roundsAfterTheAssistant = 0;
    while (roundsAfterTheAssistant < 20) {
        ASSERT_LT(rounds, 1000) << "the assistant never answered: " << output.text();
        for (int client = 0; client < clients; ++client) {
            const auto title = "client " + std::to_string(client) + "-" + std::to_string(rounds);
            writeAll(forwarders[static_cast<std::size_t>(client)]->stdinFd(),
                     json{{"jsonrpc", "2.0"},
                          {"id", rounds},
                          {"method", "tools/call"},
                          {"params", {{"name", "add_task"}, {"arguments", {{"title", title}}}}}}
                             .dump() +
                         "\n");
        }
        for (int client = 0; client < clients; ++client) {
            const auto line =
                nextLine(*forwarders[static_cast<std::size_t>(client)], pending[static_cast<std::size_t>(client)]);
            ASSERT_TRUE(line) << "no answer: " << output.text();
            EXPECT_NE(line->find("タスクを追加しました: client "), std::string::npos) << *line;
        }
        ++rounds;
        if (service.requests().size() >= 2) ++roundsAfterTheAssistant;
    }
    for (auto& forwarder : forwarders) forwarder->closeStdin();
    // The model was told of every task it added (the answer it gives then is of no matter here).
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(occurrences(requests[1].body, "✅ タスクを追加しました"), std::size_t{byAssistant});

    std::map<std::string, int> expected;
    for (const auto& title : assistantTitles) expected[title] = 1;
    for (int client = 0; client < clients; ++client) {
        for (int n = 0; n < rounds; ++n) expected["client " + std::to_string(client) + "-" + std::to_string(n)] = 1;
    }
    const auto file = home / "data/tasks.json";
    EXPECT_TRUE(testing::eventually([&] { return titlesInFile(file) == expected; }, true, generousForManyWriters))
        << "tasks missing or twice: " << [&] {
               std::string wrong;
               auto counted = titlesInFile(file);
               for (const auto& [title, one] : expected) {
                   if (counted[title] != one) wrong += title + " x" + std::to_string(counted[title]) + "; ";
               }
               return wrong.substr(0, 2000);
           }();
    for (const auto& entry : std::filesystem::directory_iterator(home / "data")) {
        EXPECT_EQ(entry.path().filename().string().find("conflict"), std::string::npos) << entry.path();
    }

    for (auto& forwarder : forwarders) EXPECT_EQ(forwarder->wait(), (ProcessExit{0, 0}));
    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
}

// The fault this guards against: with the task file unwritable, the assistant's task was
// answered as added while it lived in memory only, and the quit lost the user's changes
// without a word and exited 0.
TEST(TaskFileEndToEndTest, ATaskFileThatRefusesWritesIsSaidToTheModelInThePopupAndAtTheQuit) {
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    service.answer(testing::FakeChatService::Reply::json(200, addTaskCalls({"never written"})));
    service.answer(testing::FakeChatService::Reply::json(200, assistantSays("追加できませんでした。")));

    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto& home = desktop.home();
    const auto connectionName = QStringLiteral("unsaved-notices");
    {
        auto connection = QDBusConnection::connectToBus(desktop.sessionBusAddress(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        testing::FakeNotificationServer notices;
        ASSERT_TRUE(notices.registerOn(connection));

        home.write(
            "config/tavlen/preferences.json",
            json{{"openai_api_key", "sk-test"}, {"openai_model", "gpt-4o"}, {"openai_base_url", service.url()}}.dump());
        TavlenTask task;
        task.id = Uuid::fromInt(1);
        task.title = "書けないファイルの中";
        task.progress = 0.1;
        const auto stored = encodeTaskCollection(*TaskCollection::fromElements({task}));
        const auto file = home.write("data/tasks.json", stored);
        testing::ImmutableFile immutable(file);
        if (!immutable.immutable()) GTEST_SKIP() << immutable.whyNot();

        auto app = desktop.launch();
        testing::OutputDrain output(*app);
        const auto find = [&](const QString& name) { return testing::shownNamed(tree, name, output); };

        // The model learns that its task was not added.
        const auto aiTab = find(QStringLiteral("AI"));
        ASSERT_TRUE(aiTab && tree.activate(*aiTab));
        const auto field = find(QStringLiteral("メッセージを入力..."));
        ASSERT_TRUE(field && tree.setText(*field, QStringLiteral("タスクを追加して")));
        const auto send = find(QStringLiteral("Send"));
        ASSERT_TRUE(send && tree.activate(*send));
        ASSERT_TRUE(testing::eventually([&] { return service.requests().size(); }, std::size_t{2}, generous))
            << output.text();
        const auto told = json::parse(service.requests()[1].body)["messages"].back();
        ASSERT_EQ(told["role"], "tool");
        EXPECT_TRUE(told["content"].get<std::string>().starts_with("❌ タスクファイル '" + file.string() +
                                                                    "' の保存に失敗しました（"))
            << told;

        // The user's change waits in memory, and the popup says why.
        const auto tasksTab = find(QStringLiteral("Tasks"));
        ASSERT_TRUE(tasksTab && tree.activate(*tasksTab));
        const auto progress = find(QStringLiteral("Progress"));
        ASSERT_TRUE(progress && tree.setValue(*progress, 40));
        EXPECT_TRUE(testing::showsNameStartingWith(tree, QStringLiteral("タスクファイル '"))) << output.text();
        EXPECT_FALSE(tree.named(QStringLiteral("never written")).has_value());

        // The quit tries once more, then says what it lost and exits with a failure.
        ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
        ASSERT_TRUE(testing::eventually([&] { return notices.requests().size(); }, std::size_t{1}, generous))
            << output.text();
        EXPECT_EQ(notices.requests()[0].summary, QStringLiteral("変更を保存できませんでした"));
        EXPECT_TRUE(notices.requests()[0].body.startsWith(QStringLiteral("タスクファイル '")))
            << notices.requests()[0].body.toStdString();
        const auto exit = app->waitFor(std::chrono::milliseconds(generous));
        ASSERT_TRUE(exit.has_value()) << output.text();
        EXPECT_EQ(*exit, (ProcessExit{1, 0})) << output.text();
        EXPECT_NE(output.text().find("could not be written"), std::string::npos) << output.text();
        EXPECT_EQ(readFile(file), stored);
        notices.unregister();
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

}  // namespace
}  // namespace tavlen
