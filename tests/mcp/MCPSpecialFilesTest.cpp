// FIFOs in the place of the files `tavlen --mcp` reads: each is refused at once, never
// waited on, and left as it is.
#include "McpChild.h"
#include "McpHome.h"
#include "support/Fifo.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Each tool call is wrapped in the FIFO's endsWithoutAWriter and must return while no writer ever
// opens the FIFO. Afterwards the path must still be a FIFO, so no tool may remove it or replace it
// with a regular file.
TEST(MCPSpecialFiles, FifosAreReportedUnreadableWithoutWaiting) {
    McpHome home;
    // The FIFOs are created inside these folders, so the folders have to exist first.
    std::filesystem::create_directories(home.sessionsFile().parent_path());
    std::filesystem::create_directories(home.vault() / "Notes");
    std::filesystem::create_directories(home.preferencesFile().parent_path());
    const Fifo tasks(home.tasksFile());
    const Fifo sessions(home.sessionsFile());
    const Fifo note(home.vault() / "Notes" / "pipe.md");
    const Fifo preferences(home.preferencesFile());

    // Both expected messages contain the full path, so they are built from the home's paths rather
    // than written out.
    const std::string tasksUnreadable = "タスクファイル '" + home.tasksFile().string() + "' を読み取れませんでした";
    const std::string sessionsUnreadable =
        "作業セッションファイル '" + home.sessionsFile().string() + "' を読み取れませんでした";
    const json activity = {{"title", "a"}, {"timestamp", "2024-05-01T09:00:00Z"}, {"source_identifier", "s"}};
    const struct {
        const char* tool;
        json arguments;
        std::string beginning;
        // This is a reference to one of the FIFOs declared above, which ties each tool to the file
        // it is expected to reach.
        const Fifo& fifo;
    } cases[] = {
        {"get_tasks", json::object(), tasksUnreadable, tasks},
        {"add_task", {{"title", "new"}}, tasksUnreadable, tasks},
        {"update_task_status", {{"task_id", "A"}, {"progress", 1}}, tasksUnreadable, tasks},
        {"get_work_sessions", {{"date", "2024-05-01"}}, sessionsUnreadable, sessions},
        {"update_work_history",
         {{"date", "2024-05-01"}, {"activities", json::array({activity})}},
         sessionsUnreadable,
         sessions},
        {"read_obsidian_note", {{"note_name", "Notes/pipe.md"}}, "ファイルの読み取りに失敗しました。", note},
        {"edit_obsidian_note",
         {{"note_name", "Notes/pipe.md"}, {"mode", "append"}, {"content", "x"}},
         "ファイルの読み取りに失敗しました。",
         note},
    };
    // A single server serves every case, so a read that hung in one case would also stall every
    // case after it.
    McpChild server({"--vault-path", home.vault().string()});
    for (const auto& testCase : cases) {
        std::string text;
        EXPECT_TRUE(testCase.fifo.endsWithoutAWriter([&] { text = server.call(testCase.tool, testCase.arguments); }))
            << testCase.tool;
        // Only the beginning of the message is compared, because the rest of it is not fixed here.
        EXPECT_TRUE(text.starts_with(testCase.beginning)) << testCase.tool << ": " << text;
        EXPECT_TRUE(testCase.fifo.isStillAFifo()) << testCase.tool;
    }
    // The vault-path server is ended before the preferences case, which starts a server of its
    // own.
    server.finish();

    // Without a vault on the command line the server looks into the preferences as it starts.
    EXPECT_TRUE(preferences.endsWithoutAWriter([&] {
        // The server is constructed inside the wrapped call because the preferences FIFO is read
        // while the server starts, not when a tool is called.
        McpChild plain;
        // The server still starts and answers with the preferences unreadable, and it then reaches
        // the tasks FIFO just as in the loop.
        EXPECT_TRUE(plain.call("get_tasks").starts_with(tasksUnreadable));
        plain.finish();
    }));
    EXPECT_TRUE(preferences.isStillAFifo());
}

}  // namespace
}  // namespace tavlen::testing
