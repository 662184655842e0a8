// Several `tavlen --mcp` processes changing the same task and session files at once.
#include "McpChild.h"
#include "McpHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Builds one JSON-RPC tools/call request as a single line. The trailing newline ends the message,
// so several calls can be joined into one write.
std::string callLine(int id, const std::string& tool, const json& arguments) {
    return json{{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "tools/call"},
                {"params", {{"name", tool}, {"arguments", arguments}}}}
               .dump() +
           "\n";
}

TEST(MCPConcurrentServers, EightServersLoseNoneOfEachOthersChanges) {
    constexpr int servers = 8;
    constexpr int changesEach = 20;
    // The home is created before any child, so all eight servers work on the same task and session
    // files.
    McpHome home;
    std::vector<std::unique_ptr<McpChild>> children;
    for (int server = 0; server < servers; ++server) children.push_back(std::make_unique<McpChild>());
    // Every request is sent before any answer is read, so that all servers work at once.
    for (int server = 0; server < servers; ++server) {
        std::string lines;
        for (int change = 0; change < changesEach; ++change) {
            const auto name = std::to_string(server) + "-" + std::to_string(change);
            // Each change uses two ids, 2*change and 2*change+1. Change 3 sends ids 6 and 7, so no
            // id repeats within one server.
            lines += callLine(2 * change, "add_task", {{"title", "task " + name}});
            // The hour digit is the server number and the minute is the change number, padded to
            // two digits below 10. Server 2, change 5 gives 02:05:00, so every activity in the run
            // has its own time.
            const json activity = {{"title", "activity " + name},
                                   {"timestamp", "2024-05-01T0" + std::to_string(server) + ":" +
                                                     (change < 10 ? "0" : "") + std::to_string(change) + ":00Z"},
                                   {"source_identifier", "source " + name}};
            lines += callLine(2 * change + 1, "update_work_history",
                              {{"date", "2024-05-01"}, {"activities", json::array({activity})}});
        }
        children[static_cast<std::size_t>(server)]->write(lines);
    }
    for (auto& child : children) {
        // Each server must give 2*changesEach answers, and either accepted text may come at any
        // position. The order of answers within a server is never assumed.
        for (int answer = 0; answer < 2 * changesEach; ++answer) {
            const auto line = child->readLine();
            ASSERT_TRUE(line);
            const auto text = json::parse(*line)["result"]["content"][0]["text"].get<std::string>();
            EXPECT_TRUE(text.starts_with("タスクを追加しました") ||
                        text.ends_with("1 件のアクティビティを追加しました（1件中）"))
                << text;
        }
        child->finish();
    }

    // The sets drop duplicates, and each title and source identifier is unique to one server and
    // change. So 8*20 = 160 of each proves that no server's write replaced another's.
    std::set<std::string> titles;
    for (const auto& task : home.readTasks()) titles.insert(task.title);
    std::set<std::string> sources;
    for (const auto& record : home.readSessions()) {
        for (const auto& activity : record.activities) sources.insert(activity.sourceIdentifier);
    }
    EXPECT_EQ(titles.size(), std::size_t{servers * changesEach});
    EXPECT_EQ(sources.size(), std::size_t{servers * changesEach});
}

}  // namespace
}  // namespace tavlen::testing
