/*
 * Runs MCP tool calls against an MCPServer that lives in the test process. The constructor builds
 * the server while a DependencyScope fixes the clock, the calendar and the identifiers. call wraps
 * each tool request as a JSON-RPC message, passes it as one line to answerLine, and unwraps the
 * first text item of the result.
 */
#include "McpInProcess.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "support/TestUuid.h"

#include <gtest/gtest.h>

namespace tavlen::testing {

McpInProcess::McpInProcess(Date now, std::vector<std::string> extraArguments) {
    DependencyValues fixed(DependencyValues::Context::test);
    fixed.set<NowKey>(NowKey::constant(now))
        .set<CalendarKey>(CalendarKey::fixed(*LocalCalendar::named("Europe/Berlin")))
        .set<UuidKey>(testUuids());
    // The scope lasts only until the constructor returns, and both the config parsing and the
    // server construction happen inside it.
    const DependencyScope scope(fixed);
    // The program name and --mcp are placed first, as argv would hold them.
    extraArguments.insert(extraArguments.begin(), {"tavlen", "--mcp"});
    server_ = std::make_unique<MCPServer>(MCPServerConfig::parse(extraArguments));
}

std::string McpInProcess::call(const std::string& tool, const nlohmann::json& arguments) {
    const nlohmann::json request{{"jsonrpc", "2.0"},
                                 {"id", nextID_++},
                                 {"method", "tools/call"},
                                 {"params", {{"name", tool}, {"arguments", arguments}}}};
    const auto line = server_->answerLine(request.dump());
    const auto answer = line ? nlohmann::json::parse(*line) : nlohmann::json();
    // A missing answer or an error response records a failure and returns an empty string, so the
    // test keeps running.
    if (!answer.is_object() || !answer.contains("result")) {
        ADD_FAILURE() << "not a tool result: " << answer.dump();
        return {};
    }
    return answer["result"]["content"][0]["text"].get<std::string>();
}

}  // namespace tavlen::testing
