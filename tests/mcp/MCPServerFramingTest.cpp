// The line framing of `tavlen --mcp` over real pipes.
#include "McpChild.h"
#include "McpHome.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen::testing {
namespace {

using nlohmann::json;

std::vector<json> answersOf(const std::string& output) {
    std::vector<json> answers;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "an answer without its line break";
        if (end == std::string::npos) break;
        answers.push_back(json::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    return answers;
}

TEST(MCPServerFraming, AnswersWhatArrivesInAnyCutAndEndsWithStatusZero) {
    McpHome home;
    McpChild server;
    // Two requests in one write, then one split across three writes.
    server.write(R"({"jsonrpc":"2.0","id":0,"method":"ping"})"
                 "\n"
                 R"({"jsonrpc":"2.0","id":"zero","method":"ping"})"
                 "\n");
    server.write(R"({"jsonrpc":"2.0","id":)");
    server.write("7.0,\"meth");
    server.write("od\":\"ping\"}\n");
    // Nothing for notifications, a null id, an empty line or "{}"; plain text and a line with
    // an id but no method are answered (they used to go unanswered, and their client waited
    // forever); the last line, not ended, is dropped.
    server.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                 "\n");
    server.write(
        R"({"jsonrpc":"2.0","id":null,"method":"tools/call","params":{"name":"add_task","arguments":{"title":"x"}}})"
        "\n");
    server.write(
        "\n{}\nhello\n"
        R"({"jsonrpc":"2.0","id":9})"
        "\n");
    server.write(R"({"jsonrpc":"2.0","id":10,"method":"ping"})");
    const auto answers = answersOf(server.finish());

    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], json::parse(R"({"jsonrpc":"2.0","id":0,"result":{}})"));
    EXPECT_EQ(answers[1], json::parse(R"({"jsonrpc":"2.0","id":"zero","result":{}})"));
    // 7.0 is a whole number and comes back as one.
    EXPECT_EQ(answers[2].dump(), R"({"id":7,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(answers[3],
              json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"));
    EXPECT_EQ(answers[4],
              json::parse(R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"Invalid Request"}})"));
    ASSERT_TRUE(server.exit());
    EXPECT_EQ(*server.exit(), (ProcessExit{0, 0}));
    // The notification with a null id ran nothing.
    EXPECT_FALSE(std::filesystem::exists(home.tasksFile()));
}

TEST(MCPServerFraming, EmptyInputEndsAtOnceWithoutOutput) {
    McpHome home;
    McpChild server;
    EXPECT_EQ(server.finish(), "");
    ASSERT_TRUE(server.exit());
    EXPECT_EQ(server.exit()->exitCode, 0);
    EXPECT_NE(server.standardError().find(
                  "MCP: warning - no Obsidian vault path found. Obsidian tools will be unavailable.\n"),
              std::string::npos);
}

// Its client is told at once, as for a line that is not JSON, instead of waiting for an
// answer that never comes; also for a line whose end never comes.
TEST(MCPServerFraming, ALineOverTheLimitIsAnsweredWithAnErrorAndTheNextIsAnswered) {
    McpHome home;
    McpChild server;
    const std::string tooLong = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":)"
                                R"("Parse error: line longer than 16777216 bytes"}})";
    const std::string pad(17u << 20, 'x');
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"ping","pad":")" + pad + "\"}\n");
    EXPECT_EQ(server.readLine(), tooLong);
    EXPECT_EQ(server.request({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "ping"}})["id"], 2);
    server.write(R"({"jsonrpc":"2.0","id":3,"method":"ping","pad":")" + pad);
    EXPECT_EQ(server.readLine(), tooLong);
    EXPECT_EQ(server.finish(), "");
    EXPECT_EQ(*server.exit(), (ProcessExit{0, 0}));
    EXPECT_NE(server.standardError().find("MCP: an input line longer than 16777216 bytes was discarded"),
              std::string::npos);
}

TEST(MCPServerFraming, ARequestNestedTooDeeplyIsDroppedAndTheNextIsAnswered) {
    McpHome home;
    McpChild server;
    const std::size_t depth = 200000;
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_tasks","arguments":{"x":)" +
                 std::string(depth, '[') + std::string(depth, ']') + "}}}\n");
    EXPECT_EQ(server.request({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "ping"}})["id"], 2);
    server.finish();
    EXPECT_EQ(server.exit()->exitCode, 0);
    EXPECT_NE(server.standardError().find("MCP: a request nested too deeply was dropped\n"), std::string::npos);
}

TEST(MCPServerFraming, BytesThatAreNotUtf8AreAnsweredAsValidUtf8) {
    McpHome home;
    McpChild server;
    server.write(
        std::string(
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_task","arguments":{"title":"a)") +
        "\xff\xfe" + R"(b"}}})" + "\n");
    const auto line = server.readLine();
    ASSERT_TRUE(line);
    const auto answer = json::parse(*line);  // throws on invalid UTF-8
    const auto text = answer["result"]["content"][0]["text"].get<std::string>();
    EXPECT_TRUE(
        text.starts_with("タスクを追加しました: a\xEF\xBF\xBD\xEF\xBF\xBD"
                         "b (ID: "))
        << text;
}

}  // namespace
}  // namespace tavlen::testing
