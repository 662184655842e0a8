#pragma once

#include "base/Date.h"
#include "mcp/dispatch/MCPServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavlen::testing {

// An MCP server in this process, on the files of the current XDG home (a McpHome), whose
// tools read a clock fixed at `now`, the calendar of Europe/Berlin and the identifiers
// testUuid(1), testUuid(2), ...: its answers are known to the byte.
class McpInProcess {
public:
    explicit McpInProcess(Date now, std::vector<std::string> extraArguments = {});

    // Calls a tool as a client does and returns the text of its answer.
    std::string call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object());

private:
    std::unique_ptr<MCPServer> server_;
    int nextID_ = 1;
};

}  // namespace tavlen::testing
