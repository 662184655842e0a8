// get_tasks, add_task and update_task_status on a real task file, and every tool that
// changes the list while the file refuses writes.
#include "ToolTestBed.h"
#include "base/FileUpdateLock.h"
#include "base/Iso8601.h"
#include "model/JsonError.h"
#include "support/ImmutableFile.h"
#include "support/TestTaskIds.h"
#include "support/TestText.h"

#include <chrono>
#include <stop_token>
#include <thread>

namespace tavlen::testing {
namespace {

// Waits, with a generous bound, until `holds` is true; false when it never becomes so.
bool becomesTrue(const std::function<bool()>& holds) {
    // Generous so a slow machine does not fail a test that would pass; a condition that never
    // holds costs one minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Polls every millisecond rather than waiting on a signal, since the watched state has no
        // notification.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class TaskToolsTest : public ToolTestBed {
protected:
    void SetUp() override {
        // Progress 0.29 is shown below as 28%: 0.29 × 100 in double is just under 29, and the
        // percentage is truncated.
        auto alpha = makeTask(idA, "Alpha", TaskStatus::inProgress, 0.29);
        // Exactly 50 characters, shown whole in the listing.
        alpha.notes = characters(50);
        alpha.nextActionDate = Date::fromUnix(1736904600);  // 2025-01-15T01:30:00Z
        auto beta = makeTask(idB, "Beta", TaskStatus::notStarted);
        beta.type = TaskType::notTodo;
        auto gamma = makeTask(idC, "Gamma", TaskStatus::completed, 1);
        gamma.completedAt = Date(100);
        auto delta = makeTask(idD, "Delta", TaskStatus::inProgress, 0.5);
        delta.type = TaskType::notTodo;
        // 51 characters and trailing whitespace: the listing cuts the notes to 50 and appends
        // "...".
        delta.notes = characters(51) + " \n";
        // The order given here is the file's order, which every listing and index below relies on.
        setTasks({alpha, beta, gamma, delta});
    }

    std::vector<std::string> listedTitles(const std::string& arguments) {
        const auto text = call("get_tasks", arguments);
        std::vector<std::string> titles;
        // Takes the text of each bold span in turn and resumes the search after its closing marks,
        // so the titles must be the only bold text in the listing.
        for (auto at = text.find("**"); at != std::string::npos; at = text.find("**", at)) {
            const auto end = text.find("**", at + 2);
            titles.push_back(text.substr(at + 2, end - at - 2));
            at = end + 2;
        }
        return titles;
    }
};

TEST_F(TaskToolsTest, GetTasksShowsTheTasksInProgressByDefault) {
    // By default only the two tasks in progress, Alpha and Delta, are listed, each with its type,
    // a short ID, its notes and, when set, the next action in UTC.
    EXPECT_EQ(call("get_tasks"),
              "## タスク一覧 (2件)\n\n"
              "🔄 **Alpha** (ToDo)\n- 進捗: 28%\n- ID: AAAAAAAA\n- メモ: " +
                  characters(50) +
                  "\n- 次のアクション: 2025-01-15T01:30:00Z\n\n"
                  "🔄 **Delta** (NotToDo)\n- 進捗: 50%\n- ID: DDDDDDDD\n- メモ: " +
                  characters(50) + "...");
}

TEST_F(TaskToolsTest, GetTasksFilters) {
    using Titles = std::vector<std::string>;
    const struct {
        const char* arguments;
        Titles titles;
    } cases[] = {
        {R"({"status": "all"})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": "done"})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": 3})", {"Alpha", "Delta"}},
        {R"({"status": "completed"})", {"Gamma"}},
        {R"({"status": "all", "type": "not_todo"})", {"Beta", "Delta"}},
        {R"({"status": "all", "type": "NotToDo"})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": "all", "limit": 1})", {"Alpha"}},
        {R"({"status": "all", "limit": 0})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": "all", "limit": -1})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": "all", "limit": 2.5})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"status": "all", "limit": 1e300})", {"Alpha", "Beta", "Gamma", "Delta"}},
        {R"({"type": "not_todo", "limit": 1})", {"Delta"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listedTitles(c.arguments), c.titles) << c.arguments;
    // The count in the header is taken after the limit.
    EXPECT_NE(call("get_tasks", R"({"status": "all", "limit": 1})").find("(1件)"), std::string::npos);
    EXPECT_EQ(call("get_tasks", R"({"status": "completed", "type": "not_todo"})"), "タスクが見つかりませんでした。");
}

TEST_F(TaskToolsTest, ArgumentsThatAreNoObjectOrLackARequiredTextAreRefused) {
    // Empty or truncated JSON throws; JSON that parses into something other than an object is
    // returned as a refusal instead.
    EXPECT_THROW(call("get_tasks", ""), JsonError);
    EXPECT_THROW(call("add_task", "{\"title\": "), JsonError);
    EXPECT_EQ(failure("get_tasks", "[]"), "引数エラー: JSONを解析できません。");
    EXPECT_EQ(failure("add_task", R"({"title": 5})"), "引数エラー: 'title' は文字列ではありません。");
    EXPECT_EQ(failure("update_task_status", R"({"status": "completed"})"),
              "引数エラー: 'task_id' は文字列ではありません。");
    // No refused call wrote anything: the file still holds the four tasks.
    EXPECT_EQ(taskFileContent().size(), 4u);
}

TEST_F(TaskToolsTest, AddTaskAppendsANewTask) {
    EXPECT_EQ(call("add_task", R"({"title": "Write", "type": "not_todo", "notes": "memo"})"),
              "✅ タスクを追加しました: **Write** (タイプ: NotToDo)");
    EXPECT_EQ(call("add_task", R"({"title": "", "type": "later", "notes": 7})"),
              "✅ タスクを追加しました: **** (タイプ: ToDo)");
    const auto tasks = taskFileContent();
    // New tasks are appended after the four from SetUp, in call order.
    ASSERT_EQ(tasks.size(), 6u);
    const auto& added = tasks[4];
    EXPECT_EQ(added.id, testUuid(1));
    EXPECT_EQ(added.title, "Write");
    EXPECT_EQ(added.type, TaskType::notTodo);
    EXPECT_EQ(added.status, TaskStatus::notStarted);
    EXPECT_EQ(added.notes, "memo");
    EXPECT_EQ(added.obsidianPath, std::nullopt);
    EXPECT_EQ(tasks[5].notes, "");
    EXPECT_EQ(tasks[5].type, TaskType::todo);
}

TEST_F(TaskToolsTest, AddTaskTakesTheNotesOfALinkedNote) {
    vault.write("Projects/plan.md", "the plan");
    // The linked note's text replaces the notes given.
    EXPECT_EQ(call("add_task", R"({"title": "Plan", "notes": "given", "obsidian_path": "Projects/plan.md"})"),
              "✅ タスクを追加しました: **Plan** (タイプ: ToDo)\n📎 Obsidianファイル紐付け: Projects/plan.md");
    // A note that cannot be read, one outside the vault and the empty path keep the notes given.
    call("add_task", R"({"title": "Missing", "notes": "given", "obsidian_path": "Projects/none.md"})");
    // Written one level above the vault folder, where the tool must not read.
    vault.write("../outside.md", "secret");
    call("add_task", R"({"title": "Outside", "notes": "given", "obsidian_path": "../outside.md"})");
    // An empty path is still reported as linked.
    EXPECT_EQ(call("add_task", R"({"title": "Empty", "obsidian_path": ""})"),
              "✅ タスクを追加しました: **Empty** (タイプ: ToDo)\n📎 Obsidianファイル紐付け: ");
    // With no vault configured the link cannot be read either.
    vaultSetting = "";
    call("add_task", R"({"title": "No vault", "notes": "given", "obsidian_path": "Projects/plan.md"})");

    const auto tasks = taskFileContent();
    // Plan, Missing, Outside, Empty and No vault sit at indexes 4 to 8.
    ASSERT_EQ(tasks.size(), 9u);
    EXPECT_EQ(tasks[4].notes, "the plan");
    // The base of the next write-back into the note is the note's text.
    EXPECT_EQ(tasks[4].obsidianLastKnownContent, "the plan");
    // Missing, Outside and No vault keep the notes given and have no stored note text to merge
    // against.
    for (std::size_t i : {5u, 6u, 8u}) {
        EXPECT_EQ(tasks[i].notes, "given") << tasks[i].title;
        EXPECT_EQ(tasks[i].obsidianLastKnownContent, std::nullopt) << tasks[i].title;
    }
    // The path outside the vault is stored as given, and the empty path as empty text rather than
    // absent.
    EXPECT_EQ(tasks[6].obsidianPath, "../outside.md");
    EXPECT_EQ(tasks[7].obsidianPath, "");
}

TEST_F(TaskToolsTest, UpdateTaskStatusSetsStatusAndProgress) {
    const struct {
        TaskStatus before;
        const char* change;
        TaskStatus after;
        const char* shown;
    } cases[] = {
        {TaskStatus::notStarted, R"("status": "completed", "progress": 0.5)", TaskStatus::inProgress, "進行中\n- 進捗: 50%"},
        {TaskStatus::notStarted, R"("status": "not_started", "progress": 0.3)", TaskStatus::inProgress, "進行中\n- 進捗: 30%"},
        {TaskStatus::notStarted, R"("progress": 1.5)", TaskStatus::completed, "完了\n- 進捗: 100%"},
        {TaskStatus::completed, R"("progress": -0.2)", TaskStatus::inProgress, "進行中\n- 進捗: 0%"},
        {TaskStatus::notStarted, R"("progress": 0)", TaskStatus::notStarted, "未着手\n- 進捗: 0%"},
        {TaskStatus::inProgress, R"("status": "completed")", TaskStatus::completed, "完了\n- 進捗: 100%"},
        {TaskStatus::inProgress, R"("status": "Completed", "progress": "1")", TaskStatus::inProgress, "進行中\n- 進捗: 0%"},
        {TaskStatus::completed, R"("progress": 1)", TaskStatus::completed, "完了\n- 進捗: 100%"},
    };
    for (const auto& c : cases) {
        // Each case starts from a one-task file, with progress 1 for a completed task and 0
        // otherwise.
        setTasks({makeTask(idA, "Alpha", c.before, c.before == TaskStatus::completed ? 1 : 0)});
        EXPECT_EQ(call("update_task_status", std::string(R"({"task_id": "AAAA", )") + c.change + "}"),
                  std::string("✅ タスクを更新しました:\n\n**Alpha**\n- ステータス: ") + c.shown)
            << c.change;
        EXPECT_EQ(taskFileContent()[0].status, c.after) << c.change;
    }
}

TEST_F(TaskToolsTest, CompletingSetsTheCompletionTimeAndReopeningClearsIt) {
    now = Date(5000);
    // Completing takes the clock's time.
    call("update_task_status", R"({"task_id": "AAAAAAAA", "status": "completed"})");
    EXPECT_EQ(storedTask(*Uuid::parse(idA)).completedAt, Date(5000));
    // Already completed: the time it was completed stays.
    call("update_task_status", R"({"task_id": "CCCC", "progress": 1})");
    EXPECT_EQ(storedTask(*Uuid::parse(idC)).completedAt, Date(100));
    // Reopening clears the time, both for the stored task and in the file.
    call("update_task_status", R"({"task_id": "CCCC", "status": "in_progress"})");
    EXPECT_EQ(storedTask(*Uuid::parse(idC)).completedAt, std::nullopt);
    EXPECT_EQ(taskFileContent()[2].completedAt, std::nullopt);
}

TEST_F(TaskToolsTest, TaskIdentifiersArePrefixesOfTheUpperCaseText) {
    setTasks({makeTask("ABCDEF00-0000-4000-8000-000000000001", "First"),
              makeTask("ABCDEF11-0000-4000-8000-000000000002", "Second")});
    const struct {
        const char* taskID;
        const char* found;  // null: not found
    } cases[] = {
        {"ABCDEF", "First"}, {"ABCDEF1", "Second"}, {"ABCDEF11-0000-4000-8000-000000000002", "Second"},
        {"abcdef", nullptr}, {"", nullptr},         {"ABCDEF2", nullptr},
    };
    for (const auto& c : cases) {
        // Neither status nor progress is given, yet the answer names the task found.
        const auto text = call("update_task_status", std::string(R"({"task_id": ")") + c.taskID + "\"}");
        if (c.found) {
            EXPECT_NE(text.find(std::string("**") + c.found + "**"), std::string::npos) << c.taskID;
        } else {
            EXPECT_EQ(text, std::string("❌ タスクID '") + c.taskID + "' のタスクが見つかりませんでした。");
        }
    }
}

TEST_F(TaskToolsTest, AChangeTouchesOnlyItsOwnFieldsAndRevivesNoRemovedTask) {
    // What the user does between the tool's look at the list and its write.
    std::function<void(TaskCollection&)> meanwhile;
    auto storage = taskStorage;
    // Each time the tool reads the list, the user's change runs under the file's lock right after,
    // before the tool writes.
    storage.getTasks = [this, getTasks = storage.getTasks, &meanwhile] {
        auto snapshot = getTasks();
        taskFile.withLock(meanwhile);
        return snapshot;
    };
    taskStorage = storage;

    meanwhile = [](TaskCollection& tasks) {
        tasks.mutate(*Uuid::parse(idA), [](TavlenTask& task) { task.title = "Alpha, renamed"; });
    };
    // The answer shows the new title, so the new progress was applied to the list as it stood at
    // the write, not to the snapshot the tool read.
    EXPECT_EQ(call("update_task_status", R"({"task_id": "AAAA", "progress": 0.75})"),
              "✅ タスクを更新しました:\n\n**Alpha, renamed**\n- ステータス: 進行中\n- 進捗: 75%");
    meanwhile = [](TaskCollection& tasks) { tasks.remove(*Uuid::parse(idB)); };
    // Beta disappears between read and write, so the update reports it missing instead of writing
    // it back.
    EXPECT_EQ(call("update_task_status", R"({"task_id": "BBBB", "status": "completed"})"),
              "❌ タスクID 'BBBB' のタスクが見つかりませんでした。");

    const auto tasks = taskFileContent();
    EXPECT_FALSE(tasks.contains(*Uuid::parse(idB)));
    EXPECT_EQ(tasks.find(*Uuid::parse(idA))->title, "Alpha, renamed");
    // Both the user's rename and the tool's progress reached the file.
    EXPECT_EQ(tasks.find(*Uuid::parse(idA))->progress, 0.75);
}

// The fault this guards against: a change the task file could not take was answered as
// made, while it lived in memory only, and was written later or never. A refused change is
// answered as a failure and taken back, and only itself: the user's change made meanwhile,
// waiting for the same file, stays and is written once the file takes writes.
TEST_F(TaskToolsTest, AChangeTheTaskFileRefusesIsAnsweredAsAFailureAndTakenBackAlone) {
    vault.write("Projects/plan.md", "the plan");
    taskFileContent();
    ImmutableFile immutable(folder / "tasks.json");
    // Where the platform cannot make the file refuse writes, the test cannot run and is skipped.
    if (!immutable.immutable()) GTEST_SKIP() << immutable.whyNot();
    // The user's change, made while the file cannot be written; it must outlive every refused call
    // below.
    taskFile.withLock([](TaskCollection& tasks) {
        tasks.mutate(*Uuid::parse(idB), [](TavlenTask& task) { task.title = "Beta, renamed"; });
    });
    // The list in memory, including the rename, that each refused call must leave exactly as it
    // is.
    const auto held = taskStorage.getTasks();

    const auto refused = "❌ タスクファイル '" + (folder / "tasks.json").string() + "' の保存に失敗しました（";
    const struct {
        const char* tool;
        const char* arguments;
    } cases[] = {
        {"add_task", R"({"title": "Write"})"},
        {"update_task_status", R"({"task_id": "AAAA", "status": "completed"})"},
        {"update_task_status", R"({"task_id": "BBBB", "progress": 0.5})"},
        {"link_task_obsidian", R"({"task_id": "AAAA", "note_path": "Projects/plan.md"})"},
        {"create_obsidian_note",
         R"({"folder_path": "Projects", "file_name": "new", "content": "text", "task_id": "AAAA"})"},
    };
    // Each tool that changes the list, adding a task or linking or creating a note for one,
    // answers with the save failure and none of its success texts.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const auto answer = call(c.tool, c.arguments);
        EXPECT_NE(answer.find(refused), std::string::npos) << answer;
        EXPECT_EQ(answer.find("✅ タスクを"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("紐付けました"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("紐付けタスク"), std::string::npos) << answer;
        // After every call the list in memory equals the held list: the tool's own change is gone
        // and Beta's rename stays.
        EXPECT_TRUE(taskStorage.getTasks() == held);
    }

    immutable.release();
    // Once writes are allowed again, the file holds exactly the held list, rename included, and
    // none of the refused changes.
    EXPECT_TRUE(taskFileContent() == held);
}

// The fault this guards against: a change whose write failed was taken back by putting
// back the list as it was before the change, which dropped what another writer changed
// while the write waited. Here the test is the other program that holds the file, so the
// tool's write waits for certain; the user's changes (another field of the same task, and
// another task) come while it waits, and then the call is given up.
TEST_F(TaskToolsTest, AChangeTakenBackKeepsWhatAnotherWriterChangedWhileItsWriteWaited) {
    // Only the call's end stops the wait.
    taskStorage = TaskStorageClient::over(taskFile, std::chrono::hours(1));
    // Alpha as it was before the tool's change, to check that the change is taken back.
    const auto alpha = *taskFileContent().find(*Uuid::parse(idA));
    // Holds the file's update lock as another program would, so the tool's write cannot go ahead.
    std::optional<FileUpdateLock> otherProgram(std::in_place, folder / "tasks.json");

    std::string answer;
    // The thread's stop token is the call's only way to stop waiting.
    std::jthread tool([&](std::stop_token giveUp) {
        answer = call("update_task_status", R"({"task_id": "AAAA", "status": "completed"})", giveUp);
    });
    // The tool's change is visible in memory once Alpha reads as completed, and from then on its
    // write is waiting for the file.
    ASSERT_TRUE(becomesTrue([&] { return storedTask(*Uuid::parse(idA)).status == TaskStatus::completed; }));
    // The user's changes arrive while the write waits: another field of the same task, and another
    // task.
    taskFile.withLock([](TaskCollection& tasks) {
        tasks.mutate(*Uuid::parse(idA), [](TavlenTask& task) { task.title = "Alpha, renamed"; });
        tasks.mutate(*Uuid::parse(idB), [](TavlenTask& task) { task.progress = 0.5; });
    });
    // Stopping the thread gives up the call; joining makes sure the answer has been set before it
    // is read.
    tool.request_stop();
    tool.join();
    const auto refused = "❌ タスクファイル '" + (folder / "tasks.json").string() + "' の保存に失敗しました（";
    EXPECT_TRUE(answer.starts_with(refused)) << answer;

    // Releasing the lock lets the pending user changes reach the file.
    otherProgram.reset();
    const auto tasks = taskFileContent();
    EXPECT_TRUE(tasks == taskStorage.getTasks());
    const auto* taken = tasks.find(*Uuid::parse(idA));
    ASSERT_NE(taken, nullptr);
    // Alpha keeps the user's new title but gets its status, progress and an empty completion time
    // back from before the tool's change.
    EXPECT_EQ(taken->title, "Alpha, renamed");
    EXPECT_EQ(taken->status, alpha.status);
    EXPECT_EQ(taken->progress, alpha.progress);
    EXPECT_EQ(taken->completedAt, std::nullopt);
    // The other task keeps the user's progress.
    EXPECT_EQ(tasks.find(*Uuid::parse(idB))->progress, 0.5);
}

}  // namespace
}  // namespace tavlen::testing
