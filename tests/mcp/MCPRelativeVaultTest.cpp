// A vault given relative to the server's working folder.
#include "McpChild.h"
#include "McpHome.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

TEST(MCPRelativeVault, TheTaskToolsReadNotesOfARelativeVault) {
    McpHome home;
    home.writeTasks({makeTask("AAAAAAAA-0000-4000-8000-000000000001", "Alpha", TaskStatus::notStarted, 0)});
    home.writeNote("Notes/plan.md", "from the note");
    // Only the vault's folder name is passed, and the child starts in the home's root, so the path
    // can resolve only against the server's working folder.
    McpChild server({"--vault-path", home.vault().filename().string()}, home.root().path());

    EXPECT_TRUE(server.call("add_task", {{"title", "New"}, {"obsidian_path", "Notes/plan.md"}})
                    .starts_with("タスクを追加しました: New"));
    EXPECT_TRUE(server.call("link_task_obsidian", {{"task_id", "AAAAAAAA"}, {"note_path", "Notes/plan.md"}})
                    .starts_with("タスク 'Alpha' とObsidianファイル 'Notes/plan.md' を紐付けました。"));
    // Each section shows the task's notes, then the linked note's path and its text. Both tasks
    // hold the note's text, so both sections match.
    const auto section = [](const std::string& title) {
        return "### " + title + " (未着手, 0%)\n\nfrom the note\n\n**Obsidian: Notes/plan.md**\nfrom the note";
    };
    EXPECT_EQ(server.call("get_task_notes_by_date", {{"date", "2024-05-01"}}),
              "## 2024-05-01 のタスクメモ (2件)\n\n" + section("Alpha") + "\n\n" + section("New"));
    // The tasks file is read after finish. Both the added task and the linked task carry the
    // note's text as their notes.
    server.finish();

    const auto tasks = home.readTasks();
    ASSERT_EQ(tasks.size(), 2u);
    for (const auto& task : tasks) EXPECT_EQ(task.notes, "from the note") << task.title;
}

}  // namespace
}  // namespace tavlen::testing
