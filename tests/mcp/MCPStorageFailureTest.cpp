// A save that fails is reported as a failure, never as success.
#include "mcp/tools/MCPExecuteTool.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavlen {
namespace {

using Object = JSONValue::Object;

// TZ is set before any time is read, so the timestamp of the activity is interpreted in one fixed
// zone.
TEST(MCPStorageFailure, AFailedSaveIsAnsweredAsAFailure) {
    ::setenv("TZ", "Europe/Berlin", 1);
    // Reading finds no file there; writing cannot create the folder.
    MCPServerConfig config{std::nullopt, "/proc/tavlen-missing/tasks.json",
                           "/proc/tavlen-missing/tavlen/session_records.json"};
    const auto context = MCPToolContext::current(config);

    // The missing file does not stop the tool. The failure reported is the save, not the read.
    const auto added = MCPExecuteTool("add_task", Object{{"title", "T"}}, context);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->isError());
    // The message contains the exact path and puts the system's reason between the full-width
    // brackets. Only the start and the closing bracket are compared, so the reason's wording can
    // vary.
    EXPECT_TRUE(added->text().starts_with("タスクファイル '/proc/tavlen-missing/tasks.json' の保存に失敗しました（"))
        << added->text();
    EXPECT_TRUE(added->text().ends_with("）。")) << added->text();

    const Object history{
        {"date", "2024-05-01"},
        {"activities",
         JSONValue::Array{Object{{"title", "a"}, {"timestamp", "2024-05-01T10:00:00"}, {"source_identifier", "a"}}}}};
    // The sessions file fails in the same way, since its folder lies two levels under the one that
    // cannot be created.
    const auto filed = MCPExecuteTool("update_work_history", history, context);
    ASSERT_TRUE(filed);
    EXPECT_TRUE(filed->isError());
    EXPECT_TRUE(filed->text().starts_with(
        "作業セッションファイル '/proc/tavlen-missing/tavlen/session_records.json' の保存に失敗しました（"))
        << filed->text();
}

}  // namespace
}  // namespace tavlen
