// The built application under a desktop of the test's own, its data folder on a small
// file system that fills up in the middle of the session, with the work-session database
// of an earlier day in it: the timer, the History tab and the assistant's session tools use
// the database while no write can land, and a task and a work record made meanwhile wait
// for room.
#include "base/Uuid.h"
#include "model/SessionRecord.h"
#include "storage/AppDatabase.h"
#include "support/FakeChatService.h"
#include "support/FullFileSystem.h"
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace tavlen {
namespace {

using nlohmann::json;
using testing::assistantSays;
using testing::generous;
using testing::readFile;

// One answer of the model that writes to the work history and reads it.
std::string sessionToolCalls() {
    const json activity = {
        {"title", "fix: the parser"}, {"timestamp", "2024-05-14T10:00:00Z"}, {"source_identifier", "commit-1"}};
    const auto call = [](const std::string& id, const std::string& name, const json& arguments) {
        return json{{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
    };
    const json calls = {
        call("call_write", "update_work_history", {{"date", "2024-05-14"}, {"activities", json::array({activity})}}),
        call("call_read", "get_pomodoro_logs", json::object()),
    };
    const json message = {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", calls}};
    return json{{"choices", json::array({{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}})}}
        .dump();
}

// What the model was told for the call `id` in the request `body`.
std::string toolResult(const std::string& body, const std::string& id) {
    const auto request = json::parse(body);
    for (const auto& message : request["messages"]) {
        if (message.value("tool_call_id", "") == id) return message["content"].get<std::string>();
    }
    return "(no result for " + id + ")";
}

bool hasTask(const std::filesystem::path& file, const std::string& title) {
    const auto tasks = json::parse(readFile(file), nullptr, false);
    if (!tasks.is_array()) return false;
    for (const auto& task : tasks) {
        if (task.value("title", "") == title) return true;
    }
    return false;
}

// The fault this guards against: the database was opened at its first use, and on a full
// disk that first use, in the middle of the session, ended the process at once, losing the
// changes that waited for room.
TEST(DatabaseEndToEndTest, AFullDiskInTheSessionIsSaidWhereTheDatabaseIsUsedAndEndsNothing) {
    testing::FullFileSystem disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const std::string earlier = "以前の記録";
    {
        // Closed again, as by an earlier run: no -wal or -shm file is left beside it. The
        // session lies in the week the History tab shows first, in every time zone.
        const auto now = Date::now();
        AppDatabase::open(disk.path() / "tavlen")
            ->startRecord(SessionRecord{.id = Uuid::random(),
                                        .taskID = std::nullopt,
                                        .taskTitle = earlier,
                                        .startTime = now,
                                        .endTime = now + 60,
                                        .sessionType = SessionType::freeForm(),
                                        .activities = {}});
    }

    testing::FakeChatService service;
    service.requireToolAnswers(true);
    service.answer(testing::FakeChatService::Reply::json(200, sessionToolCalls()));
    service.answer(testing::FakeChatService::Reply::json(200, assistantSays("記録できませんでした。")));

    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto& home = desktop.home();
    std::filesystem::create_directory_symlink(disk.path(), home / "data");
    home.write(
        "config/tavlen/preferences.json",
        json{{"openai_api_key", "sk-test"}, {"openai_model", "gpt-4o"}, {"openai_base_url", service.url()}}.dump());
    auto app = desktop.launch();
    testing::OutputDrain output(*app);
    const auto find = [&](const QString& name) { return testing::shownNamed(tree, name, output); };
    // Waits until the application has said `text`, or has ended.
    const auto saysOrEnds = [&](const std::string& text) {
        return testing::eventually(
            [&] { return output.text().find(text) != std::string::npos || app->tryWait().has_value(); }, true,
            generous);
    };
    const auto running = [&] {
        const auto exit = app->tryWait();
        EXPECT_FALSE(exit.has_value()) << "the application ended with status " << exit->exitCode << ":\n"
                                       << output.text();
        return !exit.has_value();
    };

    const auto tasksTab = find(QStringLiteral("Tasks"));
    ASSERT_TRUE(tasksTab.has_value());
    ASSERT_TRUE(disk.fill()) << disk.whyNot();

    // A task added now waits in memory, and the popup says why.
    ASSERT_TRUE(tree.activate(*tasksTab));
    const std::string added = "容量が戻ったら保存";
    const auto title = find(QStringLiteral("New task title"));
    ASSERT_TRUE(title && tree.setText(*title, QString::fromStdString(added)));
    const auto add = find(QStringLiteral("Add"));
    ASSERT_TRUE(add && tree.activate(*add));
    EXPECT_TRUE(testing::showsNameStartingWith(tree, QStringLiteral("タスクファイル '"))) << output.text();

    // The timer runs on without its record, which is named.
    const auto timerTab = find(QStringLiteral("Timer"));
    ASSERT_TRUE(timerTab && tree.activate(*timerTab));
    const auto clockIn = find(QStringLiteral("Clock In"));
    ASSERT_TRUE(clockIn && tree.activate(*clockIn));
    EXPECT_TRUE(saysOrEnds("tavlen: the work record ")) << output.text();
    ASSERT_TRUE(running());
    EXPECT_NE(output.text().find(" was not written: database or disk is full\n"), std::string::npos) << output.text();
    EXPECT_TRUE(find(QStringLiteral("Clock Out")).has_value());

    // The week is read from the database, which reads need no room for.
    const auto history = find(QStringLiteral("History"));
    ASSERT_TRUE(history && tree.activate(*history));
    EXPECT_TRUE(find(QString::fromStdString(earlier)).has_value());
    ASSERT_TRUE(running());

    // The model learns that the history could not be written, and reads it.
    const auto aiTab = find(QStringLiteral("AI"));
    ASSERT_TRUE(aiTab && tree.activate(*aiTab));
    const auto field = find(QStringLiteral("メッセージを入力..."));
    ASSERT_TRUE(field && tree.setText(*field, QStringLiteral("今日の作業を記録して")));
    const auto send = find(QStringLiteral("Send"));
    ASSERT_TRUE(send && tree.activate(*send));
    ASSERT_TRUE(testing::eventually([&] { return service.requests().size(); }, std::size_t{2}, generous))
        << output.text();
    const auto told = service.requests()[1].body;
    EXPECT_EQ(toolResult(told, "call_write"), "エラー: database or disk is full");
    EXPECT_TRUE(toolResult(told, "call_read").starts_with("## ポモドーロ履歴")) << toolResult(told, "call_read");
    ASSERT_TRUE(running());

    // Once there is room, the task is written without anyone's help.
    disk.makeRoom();
    const auto tasksFile = home / "data/tasks.json";
    EXPECT_TRUE(testing::eventually([&] { return hasTask(tasksFile, added); }, true, generous)) << output.text();

    // The work record refused at the clock-in is written, with its end, at the timer's next write.
    ASSERT_TRUE(tree.activate(*timerTab));
    const auto clockOut = find(QStringLiteral("Clock Out"));
    ASSERT_TRUE(clockOut && tree.activate(*clockOut));
    const std::string refused = "tavlen: the work record ";
    const auto named = output.text().find(refused);
    ASSERT_NE(named, std::string::npos) << output.text();
    const auto id = Uuid::parse(output.text().substr(named + refused.size(), 36));
    ASSERT_TRUE(id.has_value()) << output.text();
    const auto database = AppDatabase::open(disk.path() / "tavlen");
    const auto recordedWithItsEnd = [&] {
        const auto records = database->getRecords(std::nullopt);
        return std::ranges::any_of(records, [&](const SessionRecord& record) {
            return record.id == *id && record.endTime.has_value();
        });
    };
    EXPECT_TRUE(testing::eventually(recordedWithItsEnd, true, generous)) << output.text();

    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
}

}  // namespace
}  // namespace tavlen
