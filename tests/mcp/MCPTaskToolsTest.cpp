// The task tools of `tavlen --mcp`, over real pipes, on real task files.
#include "McpChild.h"
#include "McpHome.h"
#include "base/UnicodeText.h"
#include "support/TestTaskIds.h"
#include "support/TestText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// The five tasks cover each branch of the listing: notes over and at the cut, a note path that is
// empty and one that is set, both types, and each status.
std::vector<TavlenTask> sampleTasks() {
    // A progress of 0.756 is shown as 75%, so percentages are truncated rather than rounded.
    auto alpha = makeTask(idA, "Alpha", TaskStatus::inProgress, 0.756);
    auto beta = makeTask(idB, "Beta", TaskStatus::notStarted, 0);
    beta.type = TaskType::notTodo;
    auto gamma = makeTask(idC, "Gamma", TaskStatus::completed, 1.0);
    // A progress of 0.29 is shown as 28%, not 29%. In doubles, 0.29 × 100 comes out just under 29,
    // and truncation drops the fraction.
    auto delta = makeTask(idD, "Delta", TaskStatus::inProgress, 0.29);
    // 101 characters is one over the 100-character cut, so the listing shows the first 100
    // followed by "...".
    delta.notes = characters(101);
    // Alpha has no notes and no path, so it prints neither line. Delta's path is empty but
    // present, so its line is still printed with nothing after the colon.
    delta.obsidianPath = "";
    auto epsilon = makeTask(idE, "Epsilon", TaskStatus::inProgress, 0.999);
    epsilon.type = TaskType::notTodo;
    // Exactly 100 characters is shown whole, with no "...".
    epsilon.notes = characters(100);
    epsilon.obsidianPath = "Projects/plan.md";
    return {alpha, beta, gamma, delta, epsilon};
}

TEST(MCPTaskTools, GetTasksFiltersAndShowsTasks) {
    McpHome home;
    home.writeTasks(sampleTasks());
    McpChild server;
    // With no arguments, only the three in-progress tasks are listed. Beta (not started) and Gamma
    // (completed) are left out whatever their type.
    EXPECT_EQ(server.call("get_tasks"),
              "## タスク一覧 (3件)\n\n"
              ">>> **Alpha** (ToDo)\n- ID: AAAAAAAA\n- 進捗: 75%\n\n"
              ">>> **Delta** (ToDo)\n- ID: DDDDDDDD\n- 進捗: 28%\n- メモ: " +
                  characters(100) + "...\n- Obsidian: \n\n" +
                  ">>> **Epsilon** (NotToDo)\n- ID: EEEEEEEE\n- 進捗: 99%\n- メモ: " + characters(100) +
                  "\n- Obsidian: Projects/plan.md");

    // Reduces a listing to its bold titles, separated by spaces. When there are no titles it
    // returns the whole text, so the message for an empty result can be checked in the same table.
    const auto titles = [&](const json& arguments) {
        const auto text = server.call("get_tasks", arguments);
        std::string found;
        const std::regex title(R"(\*\*(\w+)\*\*)");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), title); match != std::sregex_iterator();
             ++match) {
            found += (*match)[1].str() + " ";
        }
        return found.empty() ? text : found;
    };
    // An unknown status text such as "done" lists everything, like "all". A non-string status
    // falls back to the in-progress default. A type filter applies on top of the status, and an
    // unknown type is ignored. The limit counts after filtering, in file order.
    const struct {
        json arguments;
        std::string titles;
    } cases[] = {
        {{{"status", "all"}}, "Alpha Beta Gamma Delta Epsilon "},
        {{{"status", "done"}}, "Alpha Beta Gamma Delta Epsilon "},
        {{{"status", 3}}, "Alpha Delta Epsilon "},
        {{{"status", "not_started"}}, "Beta "},
        {{{"status", "completed"}}, "Gamma "},
        {{{"type", "not_todo"}}, "Epsilon "},
        {{{"status", "all"}, {"type", "not_todo"}}, "Beta Epsilon "},
        {{{"status", "all"}, {"type", "other"}}, "Alpha Beta Gamma Delta Epsilon "},
        {{{"status", "not_started"}, {"type", "todo"}}, "タスクが見つかりませんでした。"},
        {{{"limit", 1}}, "Alpha "},
        {{{"status", "all"}, {"limit", 2}}, "Alpha Beta "},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(titles(testCase.arguments), testCase.titles) << testCase.arguments.dump();
}

TEST(MCPTaskTools, GetTasksLimit) {
    McpHome home;
    std::vector<TavlenTask> tasks;
    // 25 tasks is five more than the default cap of 20, so the effect of the cap shows.
    for (int index = 0; index < 25; ++index) {
        tasks.push_back(
            makeTask("00000000-0000-4000-8000-0000000000" + std::to_string(10 + index), "T" + std::to_string(index)));
    }
    home.writeTasks(tasks);
    McpChild server;
    const struct {
        json limit;
        const char* header;
    } cases[] = {{nullptr, "(20件)"}, {0, "(25件)"}, {-5, "(25件)"}, {"2", "(20件)"}, {2.5, "(20件)"}, {3, "(3件)"}};
    for (const auto& testCase : cases) {
        json arguments = json::object();
        // A null entry in the table means the member is left out, not sent as null.
        if (!testCase.limit.is_null()) arguments["limit"] = testCase.limit;
        EXPECT_TRUE(server.call("get_tasks", arguments).starts_with(std::string("## タスク一覧 ") + testCase.header))
            << testCase.limit.dump();
    }
}

// Progress multiplied by 100 far exceeds the range of a 64-bit signed integer, so the shown
// percentage is clamped to that type's extremes rather than overflowing.
TEST(MCPTaskTools, PercentagesOfOutOfRangeProgressAreClamped) {
    McpHome home;
    home.writeTasks({makeTask(idA, "Huge", TaskStatus::inProgress, 1e300),
                     makeTask(idB, "Negative", TaskStatus::inProgress, -1e300)});
    McpChild server;
    const auto text = server.call("get_tasks");
    EXPECT_NE(text.find("- 進捗: 9223372036854775807%"), std::string::npos) << text;
    EXPECT_NE(text.find("- 進捗: -9223372036854775808%"), std::string::npos) << text;
}

TEST(MCPTaskTools, AddTaskAppendsAWholeTaskAndWritesSortedIndentedJson) {
    McpHome home;
    home.writeTasks({makeTask(idA, "Alpha")});
    home.writeNote("Notes/plan.md", "# Plan\nfrom the note");
    McpChild server({"--vault-path", home.vault().string()});

    // An absent title, an empty one or a non-string one each gets the same plain error. The count
    // check below proves that none of them wrote a task.
    for (const auto& arguments : {json::object(), json{{"title", ""}}, json{{"title", 5}}}) {
        EXPECT_EQ(server.call("add_task", arguments), "error: title is required");
    }
    const struct {
        json arguments;
        std::string resultTail;
        TaskType type;
        std::string notes;
        std::optional<std::string> obsidianPath;
    } cases[] = {
        {{{"title", "  Spaced  "}, {"type", "not_todo"}, {"notes", "memo"}},
         "",
         TaskType::notTodo,
         "memo",
         std::nullopt},
        {{{"title", "Linked"}, {"type", "other"}, {"obsidian_path", "Notes/plan.md"}},
         "\nObsidianファイルと紐付けました: Notes/plan.md",
         TaskType::todo,
         "# Plan\nfrom the note",
         "Notes/plan.md"},
        {{{"title", "Own notes"}, {"notes", "mine"}, {"obsidian_path", "Notes/plan.md"}},
         "\nObsidianファイルと紐付けました: Notes/plan.md",
         TaskType::todo,
         "mine",
         "Notes/plan.md"},
        {{{"title", "Missing note"}, {"obsidian_path", "Notes/none.md"}},
         "\nObsidianファイルと紐付けました: Notes/none.md",
         TaskType::todo,
         "",
         "Notes/none.md"},
        // A path out of the vault is never read.
        {{{"title", "Escape"}, {"obsidian_path", "../data/tasks.json"}},
         "\nObsidianファイルと紐付けました: ../data/tasks.json",
         TaskType::todo,
         "",
         "../data/tasks.json"},
        {{{"title", "Empty path"}, {"obsidian_path", ""}},
         "\nObsidianファイルと紐付けました: ",
         TaskType::todo,
         "",
         ""},
    };
    // Starts at the one task written above. Each case must add exactly one more.
    std::size_t expectedCount = 1;
    for (const auto& testCase : cases) {
        const auto text = server.call("add_task", testCase.arguments);
        // The tasks are read back from the file, so the checks cover what was saved, not just the
        // reply.
        const auto tasks = home.readTasks();
        ASSERT_EQ(tasks.size(), ++expectedCount);
        // New tasks are appended, so the one just added is always the last.
        const auto& added = tasks.back();
        EXPECT_EQ(text, "タスクを追加しました: " + testCase.arguments["title"].get<std::string>() +
                            " (ID: " + added.id.toString().substr(0, 8) + ")" + testCase.resultTail);
        // Titles are stored untrimmed: "  Spaced  " keeps its spaces.
        EXPECT_EQ(added.title, testCase.arguments["title"].get<std::string>());
        EXPECT_EQ(added.type, testCase.type);
        // The notes come from the linked note only when no notes were given and the note can be
        // read inside the vault. Otherwise they are the given notes or empty.
        EXPECT_EQ(added.notes, testCase.notes);
        // The path is stored as given, even when the note is missing, the path is empty or it
        // points outside the vault.
        EXPECT_EQ(added.obsidianPath, testCase.obsidianPath);
        EXPECT_EQ(added.status, TaskStatus::notStarted);
        EXPECT_EQ(added.progress, 0);
        EXPECT_EQ(added.completionCriteria, "");
        EXPECT_FALSE(added.nextActionDate || added.customFocusDurationMin || added.completedAt);
        // The linked note's text is the base of the next write-back, also when notes were given.
        EXPECT_EQ(added.obsidianLastKnownContent, added.obsidianPath == "Notes/plan.md"
                                                      ? std::optional<std::string>("# Plan\nfrom the note")
                                                      : std::nullopt);
    }
    // Adding never alters the task that was already in the file.
    EXPECT_EQ(home.readTasks().front(), makeTask(idA, "Alpha"));

    // Indented, members sorted, absent optional fields left out.
    const auto bytes = McpHome::readFile(home.tasksFile());
    // The layout uses a two-space indent with keys in alphabetical order, which is why
    // completionCriteria, id and notes come first.
    EXPECT_TRUE(bytes.starts_with("[\n  {\n    \"completionCriteria\": \"\",\n    \"id\": \"" + idA +
                                  "\",\n    \"notes\": \"\",\n"))
        << bytes.substr(0, 200);
    // No "null" appears anywhere, so absent optional members are omitted rather than written as
    // null.
    EXPECT_EQ(bytes.find("null"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(home.tasksFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);  // the mode of the file it replaced
}

TEST(MCPTaskTools, ATaskFileThatIsALinkStaysOneAndKeepsTheModeOfItsTarget) {
    McpHome home;
    // The real file lives outside the data folder and is reached only through the link.
    const auto synced = home.root().path() / "synced" / "tasks.json";
    McpHome::writeFile(synced, "[]");
    // The mode is set explicitly, so the check after the save does not depend on the umask.
    std::filesystem::permissions(synced, std::filesystem::perms(0644));
    std::filesystem::create_directories(home.tasksFile().parent_path());
    std::filesystem::create_symlink(synced, home.tasksFile());
    McpChild server;
    EXPECT_TRUE(server.call("add_task", {{"title", "Through the link"}}).starts_with("タスクを追加しました"));
    server.finish();
    // A save that replaced the link with a regular file would fail here. The write has to go
    // through to the target.
    EXPECT_TRUE(std::filesystem::is_symlink(home.tasksFile()));
    EXPECT_EQ(home.readTasks().at(0).title, "Through the link");
    EXPECT_EQ(std::filesystem::status(synced).permissions(), std::filesystem::perms(0644));
}

TEST(MCPTaskTools, AddTaskWithoutAVaultStoresThePath) {
    McpHome home;
    // The note exists, but without --vault-path the server is not told where the vault is.
    home.writeNote("plan.md", "text");
    McpChild server;
    const auto text = server.call("add_task", {{"title", "T"}, {"obsidian_path", "plan.md"}});
    EXPECT_TRUE(text.ends_with(")\nObsidianファイルと紐付けました: plan.md")) << text;
    const auto tasks = home.readTasks();
    ASSERT_EQ(tasks.size(), 1u);
    // The notes stay empty because nothing is read without a vault. The path is still stored and
    // reported.
    EXPECT_EQ(tasks[0].notes, "");
    EXPECT_EQ(tasks[0].obsidianPath, "plan.md");
}

TEST(MCPTaskTools, UpdateTaskStatus) {
    // A numeric progress is clamped to the range 0 to 1 and takes precedence over the status. A
    // progress of 1 means completed, a value between 0 and 1 means in progress, and -1 clamps to 0
    // with the task still in progress. Without a progress, a known status applies, and completed
    // also sets progress to 1. An unknown status and a progress given as a string are both
    // ignored.
    const struct {
        json arguments;
        std::string text;
        TaskStatus status;
        double progress;
    } cases[] = {
        {{{"task_id", "AAAA"}, {"status", "completed"}},
         "タスクを更新しました: Alpha - 完了 (100%)",
         TaskStatus::completed,
         1.0},
        {{{"task_id", "AAAA"}, {"status", "completed"}, {"progress", 0.5}},
         "タスクを更新しました: Alpha - 進行中 (50%)",
         TaskStatus::inProgress,
         0.5},
        {{{"task_id", "AAAA"}, {"status", "not_started"}, {"progress", 0.3}},
         "タスクを更新しました: Alpha - 進行中 (30%)",
         TaskStatus::inProgress,
         0.3},
        {{{"task_id", "AAAA"}, {"status", "not_started"}},
         "タスクを更新しました: Alpha - 未着手 (40%)",
         TaskStatus::notStarted,
         0.4},
        {{{"task_id", idA}, {"progress", 1.5}},
         "タスクを更新しました: Alpha - 完了 (100%)",
         TaskStatus::completed,
         1.0},
        {{{"task_id", "A"}, {"progress", 1}}, "タスクを更新しました: Alpha - 完了 (100%)", TaskStatus::completed, 1.0},
        {{{"task_id", "AAAA"}, {"progress", -1}},
         "タスクを更新しました: Alpha - 進行中 (0%)",
         TaskStatus::inProgress,
         0.0},
        {{{"task_id", "AAAA"}, {"status", "done"}, {"progress", "0.9"}},
         "タスクを更新しました: Alpha - 進行中 (40%)",
         TaskStatus::inProgress,
         0.4},
        {{{"task_id", "AAAA"}}, "タスクを更新しました: Alpha - 進行中 (40%)", TaskStatus::inProgress, 0.4},
        // Not found: a lower-case prefix, an unknown one.
        {{{"task_id", "aaaa"}, {"status", "completed"}},
         "タスクID 'aaaa' が見つかりません。",
         TaskStatus::inProgress,
         0.4},
        {{{"task_id", "AAAAB"}, {"status", "completed"}},
         "タスクID 'AAAAB' が見つかりません。",
         TaskStatus::inProgress,
         0.4},
        // An empty identifier is no identifier: it must not change the first task.
        {{{"task_id", ""}, {"status", "completed"}}, "error: task_id is required", TaskStatus::inProgress, 0.4},
        {{{"task_id", 7}, {"status", "completed"}}, "error: task_id is required", TaskStatus::inProgress, 0.4},
        {{{"status", "completed"}}, "error: task_id is required", TaskStatus::inProgress, 0.4},
    };
    // Each case starts from a fresh home and server, so no case sees another's changes.
    for (const auto& testCase : cases) {
        McpHome home;
        // 0.4 is the progress that the refused cases and the no-op cases must leave untouched.
        auto alpha = makeTask(idA, "Alpha", TaskStatus::inProgress, 0.4);
        alpha.notes = "kept";
        // A second task with the same identifier: only the first is found.
        home.writeTasks({alpha, makeTask(idA, "Alpha twin", TaskStatus::inProgress, 0.4), makeTask(idB, "Beta")});
        McpChild server;
        // Ids match by a case-sensitive prefix. "A", "AAAA" and the full id all find Alpha, while
        // "aaaa" does not, and neither does "AAAAB", which is not a prefix of the id.
        EXPECT_EQ(server.call("update_task_status", testCase.arguments), testCase.text) << testCase.arguments.dump();
        const auto tasks = home.readTasks();
        ASSERT_EQ(tasks.size(), 3u);
        // Only the first task changes, because the lookup stops at the first match even though the
        // twin shares its id.
        EXPECT_EQ(tasks[0].status, testCase.status) << testCase.arguments.dump();
        EXPECT_DOUBLE_EQ(tasks[0].progress, testCase.progress) << testCase.arguments.dump();
        // Becoming completed sets the completion time; staying open leaves none.
        EXPECT_EQ(tasks[0].completedAt.has_value(), testCase.status == TaskStatus::completed)
            << testCase.arguments.dump();
        // The notes survive, so the task is updated in place rather than rebuilt from the
        // arguments.
        EXPECT_EQ(tasks[0].notes, "kept");
        EXPECT_EQ(tasks[1], makeTask(idA, "Alpha twin", TaskStatus::inProgress, 0.4));
    }
}

TEST(MCPTaskTools, LinkTaskObsidianCopiesTheNoteIntoTheTask) {
    McpHome home;
    auto alpha = makeTask(idA, "Alpha");
    alpha.notes = "old notes";
    alpha.obsidianLastKnownContent = "base";
    home.writeTasks({alpha});
    // 201 characters is one more than the 200-character preview. The reply is cut, but the stored
    // notes keep all 201.
    home.writeNote("Projects/long.md", characters(201));
    // This file sits beside the vault and is reachable only through "../", and it must never be
    // read.
    McpHome::writeFile(home.root().path() / "outside.md", "secret");
    {
        // This server has no vault, so linking is refused before any task is looked up.
        McpChild server;
        EXPECT_EQ(server.call("link_task_obsidian", {{"task_id", "AAAA"}, {"note_path", "Projects/long.md"}}),
                  "Obsidian Vaultが設定されていません。");
    }
    McpChild server({"--vault-path", home.vault().string()});
    // The bytes are captured before the refused calls so they can be compared after them.
    const auto unchanged = McpHome::readFile(home.tasksFile());
    const struct {
        json arguments;
        std::string text;
    } refused[] = {
        {{{"note_path", "Projects/long.md"}}, "error: task_id is required"},
        {{{"task_id", ""}, {"note_path", "Projects/long.md"}}, "error: task_id is required"},
        {{{"task_id", "AAAA"}}, "error: note_path is required"},
        {{{"task_id", "FFFF"}, {"note_path", "Projects/long.md"}}, "タスクID 'FFFF' が見つかりません。"},
        {{{"task_id", "AAAA"}, {"note_path", "Projects/none.md"}},
         "ファイル 'Projects/none.md' の読み取りに失敗しました。"},
        {{{"task_id", "AAAA"}, {"note_path", "../outside.md"}}, "ファイル '../outside.md' の読み取りに失敗しました。"},
        {{{"task_id", "AAAA"}, {"note_path", "Projects"}}, "ファイル 'Projects' の読み取りに失敗しました。"},
    };
    // Each refusal leaves the file byte-identical: a missing argument, an unknown task, a missing
    // note, a path leaving the vault, or a folder given as the note.
    for (const auto& testCase : refused) {
        EXPECT_EQ(server.call("link_task_obsidian", testCase.arguments), testCase.text) << testCase.arguments.dump();
    }
    EXPECT_EQ(McpHome::readFile(home.tasksFile()), unchanged);

    // The preview is the first 200 characters followed by "...".
    EXPECT_EQ(server.call("link_task_obsidian", {{"task_id", "AAAA"}, {"note_path", "Projects/long.md"}}),
              "タスク 'Alpha' とObsidianファイル 'Projects/long.md' を紐付けました。\n\n内容プレビュー:\n" +
                  characters(200) + "...");
    const auto linked = home.readTasks().at(0);
    // Linking replaces the old notes and the old last-known base with the note's full text.
    EXPECT_EQ(linked.notes, characters(201));
    EXPECT_EQ(linked.obsidianPath, "Projects/long.md");
    EXPECT_EQ(linked.obsidianLastKnownContent, characters(201));
    EXPECT_EQ(linked.status, TaskStatus::inProgress);
}

TEST(MCPTaskTools, AFileThatCannotBeReadIsNeverReplaced) {
    // Each content is a different way for the tasks file to be unreadable. For each one, every
    // task tool must refuse and the file's bytes must stay exactly as written.
    const std::vector<std::string> contents = {
        "{broken",
        R"({"not":"a list"})",
        // One task without its title.
        R"([{"id":"AAAAAAAA-0000-4000-8000-000000000001","type":"todo","status":"inProgress","progress":0,"notes":"","completionCriteria":""}])",
        // Nested deeper than the stack would survive copying, which a later member causes.
        R"([{"notes":)" + std::string(100'000, '[') + std::string(100'000, ']') + R"(,"title":"t"}])",
        // A valid list, then a NUL byte and more, which a save would drop.
        std::string("[]\0", 3) + R"([{"title":"kept after the NUL"}])",
    };
    for (const auto& content : contents) {
        McpHome home;
        // The content is written raw, not through writeTasks, so the broken bytes reach the disk
        // unchanged.
        McpHome::writeFile(home.tasksFile(), content);
        // A readable note exists so that link_task_obsidian gets as far as reading the tasks file.
        home.writeNote("n.md", "note");
        McpChild server({"--vault-path", home.vault().string()});
        const std::string prefix = "タスクファイル '" + home.tasksFile().string() + "' を読み取れませんでした（";
        // The tools that save and get_tasks, which only reads, all give the same refusal, so the
        // refusal comes from reading, before any save.
        for (const auto& [tool, arguments] : std::vector<std::pair<std::string, json>>{
                 {"add_task", {{"title", "New"}}},
                 {"update_task_status", {{"task_id", "AAAA"}, {"status", "completed"}}},
                 {"link_task_obsidian", {{"task_id", "AAAA"}, {"note_path", "n.md"}}},
                 {"get_tasks", {{"status", "all"}}},
             }) {
            const auto text = server.call(tool, arguments);
            // The message names the path, gives the reason in brackets, and ends by saying the
            // file was not changed.
            EXPECT_TRUE(text.starts_with(prefix) && text.ends_with("）。ファイルは変更していません。"))
                << tool << ": " << text;
        }
        // After all four calls the bytes, NUL included, still match what was written.
        EXPECT_EQ(McpHome::readFile(home.tasksFile()), content);
    }
}

}  // namespace
}  // namespace tavlen::testing
