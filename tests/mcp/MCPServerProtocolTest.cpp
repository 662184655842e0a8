// The methods and error answers of `tavlen --mcp` over real pipes.
#include "McpChild.h"
#include "McpHome.h"
#include "McpRpc.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Collects the names of a tools/list answer in the server's order; the list comparisons below
// depend on that order.
std::vector<std::string> toolNames(const json& answer) {
    std::vector<std::string> names;
    for (const auto& tool : answer["result"]["tools"]) names.push_back(tool["name"]);
    return names;
}

TEST(MCPServerProtocol, InitializeAndPingAnswerWhateverTheHandshake) {
    McpHome home;
    // A request claiming jsonrpc 1.0 is still answered with 2.0.
    McpChild server;
    // No initialize is needed first, and the jsonrpc text is not examined.
    EXPECT_EQ(server.request({{"jsonrpc", "1.0"}, {"id", 1}, {"method", "ping"}}),
              json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
    // Both initialize calls get this same answer. The server names its own protocol version
    // whether the client asks for a later one or for none.
    const auto expected = json::parse(R"({"jsonrpc":"2.0","id":2,"result":{"protocolVersion":"2024-11-05",
        "capabilities":{"tools":{}},"serverInfo":{"name":"tavlen","version":"0.3.0"}}})");
    EXPECT_EQ(server.request(rpc(2, "initialize", {{"protocolVersion", "2099-01-01"}})), expected);
    EXPECT_EQ(server.request(rpc(2, "initialize")), expected);
}

TEST(MCPServerProtocol, ErrorAnswers) {
    McpHome home;
    McpChild server;
    const json invalidParams = {{"code", -32602}, {"message", "Invalid params: name required"}};
    const json notAnObject = {{"code", -32602}, {"message", "Invalid params: arguments must be an object"}};
    const json invalidRequest = {{"code", -32600}, {"message", "Invalid Request"}};
    // The first five cases lack a string name in object params. Method names and tool names match
    // only in their exact case. The nothing case shows that arguments of a kind other than object
    // are refused before the tool name is looked up. A request with no method, or with a method
    // that is no string, is invalid. So is one with no jsonrpc member at all, although the
    // member's text is never checked.
    const struct {
        json request;
        json error;
    } cases[] = {
        {rpc(1, "tools/call"), invalidParams},
        {rpc(2, "tools/call", json::object()), invalidParams},
        {rpc(3, "tools/call", json::array({"get_tasks"})), invalidParams},
        {rpc(4, "tools/call", {{"name", 5}}), invalidParams},
        {rpc(5, "tools/call", {{"arguments", json::object()}}), invalidParams},
        {rpc(6, "Tools/List"), {{"code", -32601}, {"message", "Method not found: Tools/List"}}},
        {rpc(7, "resources/list"), {{"code", -32601}, {"message", "Method not found: resources/list"}}},
        // An unknown tool and arguments that are no object are errors of the call, not results.
        {rpc(8, "tools/call", {{"name", "Get_Tasks"}}), {{"code", -32602}, {"message", "Unknown tool: Get_Tasks"}}},
        {rpc(9, "tools/call", {{"name", "add_task"}, {"arguments", "oops"}}), notAnObject},
        {rpc(10, "tools/call", {{"name", "add_task"}, {"arguments", json::array({1, 2})}}), notAnObject},
        {rpc(11, "tools/call", {{"name", "nothing"}, {"arguments", 5}}), notAnObject},
        // An id without a request: answered, so that its client does not wait.
        {{{"jsonrpc", "2.0"}, {"id", 12}}, invalidRequest},
        {{{"jsonrpc", "2.0"}, {"id", "thirteen"}, {"method", 13}}, invalidRequest},
        {{{"jsonrpc", "2.0"}, {"id", 14}, {"method", nullptr}, {"params", json::object()}}, invalidRequest},
        {{{"id", 15}, {"method", "ping"}}, invalidRequest},
    };
    for (const auto& testCase : cases) {
        // Each error answer repeats the request's id and holds no result, so the expected value is
        // rebuilt from that id.
        const auto answer = server.request(testCase.request);
        EXPECT_EQ(answer, (json{{"jsonrpc", "2.0"}, {"id", testCase.request["id"]}, {"error", testCase.error}}))
            << testCase.request.dump();
    }
}

TEST(MCPServerProtocol, LinesThatAreNotJsonAreAnsweredWithANullId) {
    McpHome home;
    McpChild server;
    const auto parseError =
        json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
    // Taking each literal as a std::string lets the line break be appended. The four lines are
    // plain text, a request cut off after method, an unclosed array and a byte that is not UTF-8;
    // none of them yields an id to echo.
    for (const std::string line : {"hello", R"({"jsonrpc":"2.0","id":3,"method":)", "[1,", "\xff"}) {
        server.write(line + "\n");
        const auto answer = server.readLine();
        ASSERT_TRUE(answer) << line;
        EXPECT_EQ(json::parse(*answer), parseError) << line;
    }
}

// Whatever number a client takes for an id, the answer carries that number: a whole one
// within 64 bits as that whole number, any other as written, so that a number beyond what
// a double holds loses neither the request nor its id.
TEST(MCPServerProtocol, NumberIdsComeBackAsWritten) {
    McpHome home;
    McpChild server;
    // -9223372036854775809 is one below the int64 minimum and 18446744073709551616 one above the
    // uint64 maximum. These, the longer numbers, the exponents beyond a double and 2.50 are all
    // echoed in their own spelling. 2.0, 30e1 and -0 are whole and in range, so they come back as
    // 2, 300 and 0.
    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":-9223372036854775809,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":-9223372036854775809,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":18446744073709551616,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1000000000000000000000000000000,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":1000000000000000000000000000000,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1e400,"method":"ping"})", R"({"jsonrpc":"2.0","id":1e400,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":-1E+400,"method":"ping"})", R"({"jsonrpc":"2.0","id":-1E+400,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":2.50,"method":"ping"})", R"({"jsonrpc":"2.0","id":2.50,"result":{}})"},
        // A whole number within 64 bits comes back as that number.
        {R"({"jsonrpc":"2.0","id":-0,"method":"ping"})", R"({"jsonrpc":"2.0","id":0,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"text","method":"ping"})", R"({"jsonrpc":"2.0","id":"text","result":{}})"},
        // Of two ids the later counts, as for every member; one inside the params is not the id.
        {R"({"id":1,"jsonrpc":"2.0","method":"ping","params":{"id":5},"id" : 2.0})",
         R"({"jsonrpc":"2.0","id":2,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping","id":30e1})", R"({"jsonrpc":"2.0","id":300,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1,"id":"one","method":"ping"})", R"({"jsonrpc":"2.0","id":"one","result":{}})"},
        {R"({"jsonrpc":"2.0","id":1e999,"method":4})",
         R"({"jsonrpc":"2.0","id":1e999,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":9,"method":"Nothing","params":[1e400,-1e400]})",
         R"({"jsonrpc":"2.0","id":9,"error":{"code":-32601,"message":"Method not found: Nothing"}})"},
        // What is no JSON number stays no JSON.
        {R"({"jsonrpc":"2.0","id":01,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
        {R"({"jsonrpc":"2.0","id":1e,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
    };
    // Answers are compared as raw text, so the key order jsonrpc, id, then result or error, and
    // the absence of spaces, are part of what is checked.
    for (const auto& c : cases) {
        server.write(c.request + "\n");
        EXPECT_EQ(server.readLine(), c.answer) << c.request;
    }
}

// A number beyond the range of a double is one the tool cannot take: it reads it by its
// rules, here as a limit that is no whole number, so the default one.
TEST(MCPServerProtocol, ArgumentsBeyondTheRangeOfADoubleAreReadByTheToolsRules) {
    McpHome home;
    std::vector<TavlenTask> tasks;
    // Makes 25 tasks titled Task 0 to Task 24. The default answer shows Task 19 and not Task 20,
    // so it stops at 20 tasks.
    for (int index = 0; index < 25; ++index) {
        tasks.push_back(makeTask("AAAAAAAA-0000-4000-8000-0000000000" + std::to_string(10 + index),
                                 "Task " + std::to_string(index)));
    }
    home.writeTasks(tasks);
    McpChild server;
    const auto byDefault = server.call("get_tasks");
    ASSERT_NE(byDefault.find("Task 19"), std::string::npos) << byDefault;
    ASSERT_EQ(byDefault.find("Task 20"), std::string::npos) << byDefault;
    const std::string wholeBeyond = "1" + std::string(309, '0') + ".5";  // 10^309 without an exponent
    // Each limit here is beyond a double, beyond 64 bits, or a huge fraction of either sign. Each
    // must give an answer equal to the default one, so none of them fails the call or changes the
    // count.
    for (const std::string& limit : std::vector<std::string>{"1e400", "-1e400", "1e99999",
                                                              "123456789012345678901234567890", wholeBeyond,
                                                              "-" + wholeBeyond}) {
        // The request is built as text so that each limit reaches the server spelled exactly as
        // listed.
        server.write(
            R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_tasks","arguments":{"limit":)" +
            limit + "}}}\n");
        const auto answer = server.readLine();
        ASSERT_TRUE(answer) << limit;
        EXPECT_EQ(
            json::parse(*answer),
            (json{{"jsonrpc", "2.0"}, {"id", 3}, {"result", {{"content", {{{"type", "text"}, {"text", byDefault}}}}}}}))
            << limit;
    }
}

// The server mode is a program apart from the desktop application: neither the toolkit
// nor the database or the HTTP client is loaded into it, also once it has answered.
TEST(MCPServerProtocol, TheServerLoadsNoLibraryOfTheApplication) {
    McpHome home;
    home.writeNote("Plan.md", "# Plan");
    McpChild server({"--vault-path", home.vault().string()});
    // A tools/list and a note read run first, so libraries loaded only on use would already be
    // mapped.
    EXPECT_FALSE(toolNames(server.request(rpc(1, "tools/list"))).empty());
    EXPECT_EQ(server.call("read_obsidian_note", {{"note_name", "Plan"}}), "## Plan.md\n\n# Plan");
    // /proc/<pid>/maps, a Linux interface, lists the files mapped into the child. Finding libc
    // shows the map was read, so the absence checks below are meaningful.
    const auto maps = McpHome::readFile("/proc/" + std::to_string(server.pid()) + "/maps");
    ASSERT_NE(maps.find("/libc.so"), std::string::npos) << maps;
    for (const char* library : {"/libQt6", "/libsqlite3", "/libcurl"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " in\n" << maps;
    }
}

// Unknown tools and arguments that are no object used to be results here; they are call
// errors now (see ErrorAnswers). What stays: null arguments are none, and vault tools are
// reached without a vault.
TEST(MCPServerProtocol, NullArgumentsAreNoneAndVaultToolsAnswerWithoutAVault) {
    McpHome home;
    McpChild server;
    // Null arguments reach add_task as none, so its own missing-title failure comes back as a
    // result flagged isError, not as a call error.
    const auto answer = server.request(rpc(1, "tools/call", {{"name", "add_task"}, {"arguments", nullptr}}));
    EXPECT_EQ(answer["result"], json::parse(R"({"content":[{"type":"text","text":"error: title is required"}],
        "isError":true})"));
    // Without a vault the vault tools are absent from tools/list, yet when called by name they
    // still run and answer with this text.
    EXPECT_EQ(server.call("read_canvas", {{"canvas_name", "x"}}), "Obsidian Vaultが設定されていません。");
}

// "isError" of a tool's result: true for the failure texts of every tool family, absent for
// answers, those that find nothing included.
TEST(MCPServerProtocol, FailuresAreFlaggedAndAnswersAreNot) {
    McpHome home;
    home.writeTasks({makeTask("AAAAAAAA-0000-4000-8000-000000000001", "Alpha")});
    home.writeNote("Plan.md", "# Plan");
    home.writeNote("Board.canvas", R"({"nodes":[],"edges":[]})");
    home.writeNote("Broken.canvas", "not json");
    McpChild server({"--vault-path", home.vault().string()});
    // The activity carries a title, a timestamp and a source identifier. update_work_history fails
    // without a date, and with a date it fails on an activity holding only a title.
    const json activity = {{"title", "Commit"}, {"timestamp", "2024-05-01T09:00:00"}, {"source_identifier", "c1"}};
    const json textNode = {{"type", "text"}, {"content", "x"}};
    // Failures cover missing arguments, unknown task ids, notes or canvases, paths leaving the
    // vault with ../, files that already exist, unreadable canvas JSON, and edits with no content
    // or change. A filter or date that finds nothing is no failure, and the prefix AAAA finds the
    // task.
    const struct {
        const char* tool;
        json arguments;
        bool failure;
    } cases[] = {
        {"get_tasks", {{"status", "completed"}}, false},
        {"add_task", json::object(), true},
        {"add_task", {{"title", "Beta"}}, false},
        {"update_task_status", {{"task_id", "FFFF"}}, true},
        {"update_task_status", {{"task_id", "AAAA"}, {"progress", 0.5}}, false},
        {"update_work_history", {{"activities", json::array({activity})}}, true},
        {"update_work_history", {{"date", "2024-05-01"}, {"activities", json::array({{{"title", "x"}}})}}, true},
        {"update_work_history", {{"date", "2024-05-01"}, {"activities", json::array({activity})}}, false},
        {"get_work_sessions", {{"date", "2024-05-02"}}, false},
        {"get_pomodoro_logs", {{"date", "2024-05-01"}}, false},
        {"get_pomodoro_logs", {{"date", "2024-05-02"}}, false},
        {"read_obsidian_note", {{"note_name", "Nope"}}, true},
        {"read_obsidian_note", {{"note_name", "Plan"}}, false},
        {"create_obsidian_note", {{"folder_path", ""}, {"file_name", "Plan"}}, true},
        {"create_obsidian_note", {{"folder_path", ""}, {"file_name", "../Out"}}, true},
        {"create_obsidian_note", {{"folder_path", ""}, {"file_name", "New"}}, false},
        {"edit_obsidian_note", {{"note_name", "Plan"}, {"mode", "find_replace"}}, true},
        {"edit_obsidian_note", {{"note_name", "Nope"}, {"content", "x"}}, true},
        {"edit_obsidian_note", {{"note_name", "Plan"}, {"mode", "append"}, {"content", "x"}}, false},
        {"link_task_obsidian", {{"task_id", "AAAA"}, {"note_path", "../outside.md"}}, true},
        {"link_task_obsidian", {{"task_id", "FFFF"}, {"note_path", "Plan.md"}}, true},
        {"link_task_obsidian", {{"task_id", "AAAA"}, {"note_path", "Plan.md"}}, false},
        {"create_canvas", {{"folder_path", ""}, {"file_name", "Board"}, {"nodes", json::array()}}, true},
        {"create_canvas", {{"folder_path", ""}, {"file_name", "Fresh"}, {"nodes", json::array({textNode})}}, false},
        {"read_canvas", {{"canvas_name", "Broken"}}, true},
        {"read_canvas", {{"canvas_name", "Nope"}}, true},
        {"read_canvas", {{"canvas_name", "Board"}}, false},
        {"edit_canvas", {{"canvas_name", "Board"}}, true},
        {"edit_canvas", {{"canvas_name", "Board"}, {"add_nodes", json::array({textNode})}}, false},
        {"list_obsidian_structure", {{"path", "Nope"}}, true},
        {"list_obsidian_structure", json::object(), false},
        {"get_obsidian_files_by_date", {{"date", "2001-01-01"}}, false},
        {"get_obsidian_files_by_date", json::object(), false},
        {"get_task_notes_by_date", {{"date", "2001-01-01"}}, false},
    };
    // Ids keep rising through both loops, so each answer matches its own request.
    int id = 1;
    for (const auto& testCase : cases) {
        const auto answer =
            server.request(rpc(id++, "tools/call", {{"name", testCase.tool}, {"arguments", testCase.arguments}}));
        const auto& result = answer["result"];
        // isError must be true on a failure and absent otherwise; an explicit false would fail,
        // since json() is null.
        EXPECT_EQ(result.contains("isError") ? result["isError"] : json(), testCase.failure ? json(true) : json())
            << testCase.tool << " " << testCase.arguments.dump() << " -> " << answer.dump();
    }

    // Task and session files that cannot be read.
    McpHome::writeFile(home.tasksFile(), "not json");
    McpHome::writeFile(home.sessionsFile(), "not json");
    // With both files unreadable, every reading tool fails even without arguments, rather than
    // reporting that nothing was found.
    for (const char* tool : {"get_tasks", "get_task_notes_by_date", "get_work_sessions", "get_pomodoro_logs"}) {
        const auto answer = server.request(rpc(id++, "tools/call", {{"name", tool}}));
        EXPECT_EQ(answer["result"]["isError"], true) << answer.dump();
    }
}

TEST(MCPServerProtocol, ToolsListHoldsSixToolsWithoutAVaultAndSixteenWithOne) {
    McpHome home;
    // The six task and session tools come first; with a vault, the ten vault tools follow in this
    // order.
    const std::vector<std::string> always = {"get_tasks",           "add_task",          "update_task_status",
                                             "update_work_history", "get_work_sessions", "get_pomodoro_logs"};
    auto withVault = always;
    withVault.insert(withVault.end(), {"read_obsidian_note", "create_obsidian_note", "edit_obsidian_note",
                                       "link_task_obsidian", "get_obsidian_files_by_date", "get_task_notes_by_date",
                                       "create_canvas", "read_canvas", "edit_canvas", "list_obsidian_structure"});
    {
        McpChild server;
        EXPECT_EQ(toolNames(server.request(rpc(1, "tools/list"))), always);
    }
    {
        McpChild server({"--vault-path", home.vault().string()});
        const auto answer = server.request(rpc(1, "tools/list"));
        EXPECT_EQ(toolNames(answer), withVault);
        // Index 0 is get_tasks. Its schema carries the status and type enums, and its limit
        // description names the default of 20.
        const auto& getTasks = answer["result"]["tools"][0];
        EXPECT_EQ(getTasks, json::parse(R"json({"name":"get_tasks",
            "description":"tavlenのタスクを取得します。デフォルトでは進捗中(in_progress)のタスクのみ取得します。",
            "inputSchema":{"type":"object","properties":{
              "status":{"type":"string","description":"ステータスフィルタ (not_started, in_progress, completed, all)。デフォルト: in_progress",
                        "enum":["not_started","in_progress","completed","all"]},
              "type":{"type":"string","description":"タイプフィルタ (todo, not_todo)","enum":["todo","not_todo"]},
              "limit":{"type":"number","description":"最大取得件数 (デフォルト: 20)"}}}})json"));
        // Written a tool at a time, the list is still the compact text of its value, the
        // members of every object in the order of their keys.
        server.write(rpc(2, "tools/list").dump() + "\n");
        const auto line = server.readLine();
        ASSERT_TRUE(line);
        // The raw line must be the compact dump of its own parsed result framed by jsonrpc and id.
        // So every object's keys appear sorted, as nlohmann's default object keeps them, with no
        // spaces.
        EXPECT_EQ(*line, R"({"jsonrpc":"2.0","id":2,"result":)" + json::parse(*line)["result"].dump() + "}");
        // Index 14 is edit_canvas: after the six tools always present, it is ninth among the vault
        // tools. Only canvas_name is required, and each added edge needs from_node and to_node.
        const auto& editCanvas = answer["result"]["tools"][14];
        EXPECT_EQ(editCanvas["inputSchema"]["required"], json::array({"canvas_name"}));
        EXPECT_EQ(editCanvas["inputSchema"]["properties"]["remove_node_ids"],
                  json::parse(R"({"type":"array","description":"削除するノードIDの配列","items":{"type":"string"}})"));
        EXPECT_EQ(editCanvas["inputSchema"]["properties"]["add_edges"]["items"]["required"],
                  json::array({"from_node", "to_node"}));
        server.finish();
        // With a vault given, the notice on standard error names the vault instead of giving the
        // warning.
        EXPECT_NE(server.standardError().find("MCP: vault path detected: " + home.vault().string() + "\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tavlen::testing
