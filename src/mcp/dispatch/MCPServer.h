#pragma once

#include "mcp/config/MCPServerConfig.h"
#include "mcp/tools/MCPToolContext.h"
#include "protocol/JSONRPCRequest.h"
#include "protocol/JSONRPCResponse.h"
#include "protocol/ToolDefinition.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// Answers MCP requests, one JSON-RPC text per line, for one stream (MCPStreamServer):
// standard input and output, or one socket connection. Used by one thread; keeps nothing
// between requests.
class MCPServer {
public:
    // The tools take the clock, the calendar and new identifiers from the dependency
    // values current where the server is made. Once `stop` is requested, a tool call that
    // waits for a file gives up before it writes (MCPToolContext).
    explicit MCPServer(MCPServerConfig config, std::stop_token stop = {});

    // The line to write for one input line (with its "\n"), or none: for a notification, an
    // empty line, or a line dropped as too deeply nested. A line that is not JSON is answered
    // -32700, and one that carries an id but is no request -32600, so no client waits. A
    // number id is answered with the text it came in; a number beyond the range of a double
    // is read as the largest one of its sign (MCPRequestNumbers).
    std::optional<std::string> answerLine(std::string_view line);
    // The line to write for an input line dropped as longer than `limit` bytes: -32700 with
    // a null id, as for a line that is not JSON, so that its client does not wait for it.
    static std::string answerTooLongLine(std::size_t limit);

    // Answers one request. A request that fails unexpectedly is answered -32603
    // "Internal error"; nothing a client sends ends the process.
    JSONRPCResponse handleRequest(const JSONRPCRequest& request);

    const MCPServerConfig& config() const { return config_; }

private:
    JSONRPCResponse dispatch(const JSONRPCRequest& request);
    JSONRPCResponse callTool(const JSONRPCRequest& request);

    MCPServerConfig config_;
    MCPToolContext toolContext_;
    // The offered tools' definitions, in the one table of tools, which lives as long as the
    // program: a start copies none of their schemas.
    std::vector<const ToolDefinition*> tools_;
};

}  // namespace tavlen
