// The server's tools with the clock, the calendar and the identifiers fixed: what they
// write and answer is known to the byte.
#include "McpHome.h"
#include "McpInProcess.h"
#include "support/TestUuid.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Every fixed session has testUuid(100) as its id, no activities and a free-form type. Only its
// title and times differ.
SessionRecord fixedSession(const std::string& title, Date start, std::optional<Date> end) {
    return SessionRecord{testUuid(100), std::nullopt, title, start, end, SessionType::freeForm(), {}};
}

TEST(MCPFixedClock, NewTasksTakeTheGivenIdentifiersAndCompleteAtTheClocksTime) {
    McpHome home;
    const Date now = berlin(2024, 5, 6, 14, 30);
    McpInProcess server(now);
    // Identifiers are handed out in call order. The first task gets testUuid(1), which the reply
    // shows as the prefix 00000001.
    EXPECT_EQ(server.call("add_task", {{"title", "First"}}), "タスクを追加しました: First (ID: 00000001)");
    EXPECT_EQ(server.call("add_task", {{"title", "Second"}}), "タスクを追加しました: Second (ID: 00000002)");
    EXPECT_EQ(server.call("update_task_status", {{"task_id", "00000002"}, {"status", "completed"}}),
              "タスクを更新しました: Second - 完了 (100%)");

    const auto tasks = home.readTasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].id, testUuid(1));
    EXPECT_EQ(tasks[0].completedAt, std::nullopt);
    EXPECT_EQ(tasks[1].id, testUuid(2));
    // Only the task set to completed gets a completion time, and it equals the time given to the
    // server. The first task keeps none.
    EXPECT_EQ(tasks[1].completedAt, now);
}

TEST(MCPFixedClock, ACompletedTaskKeepsItsCompletionTimeUntilItIsReopened) {
    McpHome home;
    auto done = makeTask("AAAAAAAA-0000-4000-8000-000000000001", "Done", TaskStatus::completed, 1);
    // Date(100) lies far from the server's clock. If the progress-only update stamped a new
    // completion time, the check after it would see the clock's time instead.
    done.completedAt = Date(100);
    home.writeTasks({done});
    McpInProcess server(berlin(2024, 5, 6, 14, 30));
    // "AAAA" is a prefix of the stored id. This call changes only the progress and leaves the
    // status completed.
    server.call("update_task_status", {{"task_id", "AAAA"}, {"progress", 1}});
    EXPECT_EQ(home.readTasks()[0].completedAt, Date(100));
    // Left open with a completion time, the task would be archived as if completed.
    server.call("update_task_status", {{"task_id", "AAAA"}, {"status", "in_progress"}});
    EXPECT_EQ(home.readTasks()[0].status, TaskStatus::inProgress);
    EXPECT_EQ(home.readTasks()[0].completedAt, std::nullopt);
}

TEST(MCPFixedClock, WorkHistoryFilesIntoTheDayOfTheCalendarWithARunningSessionEndingNow) {
    McpHome home;
    // The closed session runs 9:00 to 10:00 and the other is still open from 11:00. The three
    // activities test inside the closed one, inside the open one, and after the clock.
    home.writeSessions({fixedSession("Closed", berlin(2024, 5, 6, 9), berlin(2024, 5, 6, 10)),
                        fixedSession("Running", berlin(2024, 5, 6, 11), std::nullopt)});
    McpInProcess server(berlin(2024, 5, 6, 14, 30));
    const auto item = [](const std::string& title, const std::string& timestamp) {
        return json{{"title", title}, {"timestamp", timestamp}, {"source_identifier", title}};
    };
    // Wall times without a zone are Berlin's; the last one lies after the clock's time, so
    // beyond the running session.
    EXPECT_EQ(
        server.call("update_work_history",
                    {{"date", "2024-05-06"},
                     {"activities", json::array({item("a", "2024-05-06T09:30:00"), item("b", "2024-05-06T14:29:00"),
                                                 item("c", "2024-05-06T14:31:00")})}}),
        "2024-05-06 に 3 件のアクティビティを追加しました（3件中）");

    const auto records = home.readSessions();
    ASSERT_EQ(records.size(), 3u);
    // When a record does not hold exactly one activity, this returns an empty WorkActivity. A
    // wrong count then fails the id comparison instead of indexing past the end.
    const auto activity = [&](std::size_t record) {
        return records[record].activities.size() == 1 ? records[record].activities[0] : WorkActivity{};
    };
    // a (9:30) files into the closed session and b (14:29) into the open one, which counts as
    // ending at the clock's 14:30. c (14:31) falls in neither, so a third record is made for it.
    EXPECT_EQ(activity(0).id, testUuid(1));
    EXPECT_EQ(activity(0).timestamp, berlin(2024, 5, 6, 9, 30));
    EXPECT_EQ(activity(1).id, testUuid(2));
    EXPECT_EQ(activity(2).id, testUuid(3));
    // The new record's identifier comes after the three activity identifiers. It starts at c's
    // 14:31 and ends 15 minutes later, at 14:46.
    EXPECT_EQ(records[2].id, testUuid(4));
    EXPECT_EQ(records[2].startTime, berlin(2024, 5, 6, 14, 31));
    EXPECT_EQ(records[2].endTime, berlin(2024, 5, 6, 14, 46));
}

TEST(MCPFixedClock, TodayIsTheDayOfTheClockInTheCalendar) {
    McpHome home;
    // Half past midnight in Berlin: still the day before in UTC.
    const Date now = berlin(2024, 5, 7, 0, 30);
    // Late crosses the Berlin midnight and Early lies wholly in the day before. Which tool counts
    // which session shows how each one picks its day.
    home.writeSessions({fixedSession("Late", berlin(2024, 5, 6, 23, 50), berlin(2024, 5, 7, 0, 10)),
                        fixedSession("Early", berlin(2024, 5, 6, 8), berlin(2024, 5, 6, 9))});
    home.writeNote("today.md", "written at midnight");
    // The note's modification time is set to exactly Berlin midnight, floored to whole seconds. It
    // counts for the new day only if the day is taken in Berlin time, since in UTC that instant
    // still belongs to the day before.
    const double midnight = berlin(2024, 5, 7).unixSeconds();
    const timespec times[2] = {{static_cast<time_t>(std::floor(midnight)), 0},
                               {static_cast<time_t>(std::floor(midnight)), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (home.vault() / "today.md").c_str(), times, 0), 0);
    McpInProcess server(now, {"--vault-path", home.vault().string()});

    EXPECT_EQ(server.call("get_work_sessions"),
              "## 作業セッション (1件)\n\n- **Late**\n  2024-05-06 23:50 - 2024-05-07 00:10 (20分)");
    // The log groups both sessions under the day before. The 80 minutes are Early's 60 plus Late's
    // 20.
    EXPECT_EQ(server.call("get_pomodoro_logs"),
              "## ポモドーロ履歴\n\n### 2024-05-06 (2セッション, 80分)\n- Early: 60分 (1回)\n- Late: 20分 (1回)");
    EXPECT_EQ(server.call("get_task_notes_by_date"), "2024-05-07 に該当するタスクがありません。");
    EXPECT_EQ(server.call("get_obsidian_files_by_date", {{"include_content", false}}),
              "## 2024-05-07 に更新されたファイル (1件)\n\n### today.md\n更新: 2024-05-07 00:00");
}

TEST(MCPFixedClock, NewCanvasCardsAndConnectionsTakeTheGivenIdentifiers) {
    McpHome home;
    McpInProcess server(berlin(2024, 5, 6), {"--vault-path", home.vault().string()});
    // An empty folder_path puts board.canvas at the vault root, which is where it is read back
    // from below.
    EXPECT_EQ(server.call("create_canvas", {{"folder_path", ""},
                                            {"file_name", "board"},
                                            {"nodes", json::array({{{"content", "one"}}, {{"content", "two"}}})}}),
              "キャンバスを作成しました: board.canvas (2ノード)");
    // The edge refers to the first card and the new third one by their short identifiers. The new
    // card gets 00000003 and the edge 00000004, so identifiers keep counting across calls.
    server.call("edit_canvas", {{"canvas_name", "board"},
                                {"add_nodes", json::array({{{"content", "three"}}})},
                                {"add_edges", json::array({{{"from_node", "00000001"}, {"to_node", "00000003"}}})}});

    const auto canvas = json::parse(McpHome::readFile(home.vault() / "board.canvas"));
    std::vector<std::string> nodes;
    for (const auto& node : canvas["nodes"]) nodes.push_back(node["id"]);
    EXPECT_EQ(nodes, (std::vector<std::string>{"00000001", "00000002", "00000003"}));
    ASSERT_EQ(canvas["edges"].size(), 1u);
    EXPECT_EQ(canvas["edges"][0]["id"], "00000004");
}

}  // namespace
}  // namespace tavlen::testing
