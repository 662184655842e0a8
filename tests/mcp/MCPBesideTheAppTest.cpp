// The application's task list and a server process changing the task file at once.
#include "McpChild.h"
#include "McpHome.h"
#include "base/SharedFile.h"
#include "storage/TaskStorageClient.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// The application's shared task value in this process, adding tasks through the client the
// assistant's tools use, while a `tavlen --mcp` serving by itself adds tasks to the same
// file, one after the other: each server write lands while tasks added here wait for their
// throttled write. Every task either side confirmed is in the file once, afterwards.
TEST(MCPBesideTheAppTest, TasksTheAppAndAServerAddAtOnceAreAllInTheFileOnce) {
    constexpr int each = 300;
    McpHome home;
    MainLoop loop;
    const auto tasks = TaskStorageClient::liveValue();
    McpChild server;
    for (int n = 0; n < each; ++n) {
        server.write(json{{"jsonrpc", "2.0"},
                          {"id", n},
                          {"method", "tools/call"},
                          {"params", {{"name", "add_task"}, {"arguments", {{"title", "server " + std::to_string(n)}}}}}}
                         .dump() +
                     "\n");
        tasks.addTask(makeTask(Uuid::fromInt(static_cast<std::uint64_t>(n) + 1).toString(), "app " + std::to_string(n)),
                      {});
        const auto line = server.readLine();
        ASSERT_TRUE(line) << server.standardError();
        const auto text = json::parse(*line)["result"]["content"][0]["text"].get<std::string>();
        ASSERT_TRUE(text.starts_with("タスクを追加しました")) << text;
    }
    server.finish();
    flushSharedFiles();

    std::map<std::string, int> counted;
    for (const auto& task : home.readTasks()) ++counted[task.title];
    std::vector<std::string> wrong;
    for (const std::string side : {"app ", "server "}) {
        for (int n = 0; n < each; ++n) {
            const auto title = side + std::to_string(n);
            if (counted[title] != 1) wrong.push_back(title + " x" + std::to_string(counted[title]));
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " tasks not in the file once, the first " << wrong.front();
    EXPECT_EQ(home.readTasks().size(), std::size_t{2 * each});
    for (const auto& entry : std::filesystem::directory_iterator(home.tasksFile().parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find("conflict"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace tavlen::testing
