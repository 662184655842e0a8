#pragma once

#include "clients/mcp/MCPMessage.h"
#include "clients/mcp/MCPServerCapabilities.h"
#include "clients/mcp/MCPToolDefinition.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

class MCPClientActor;

// The client of one external MCP server process, used by the assistant as its backend and
// by the settings for their connection test. Each operation may be called from any thread,
// blocks until it is done and may be replaced on its own; those that wait for the server
// end at once with MCPError::cancelled when their `stop` is requested. Failures are
// MCPError, or std::system_error when the server cannot be started or written to.
//
// Also its own dependency key: dependency<MCPClient>(). The live value holds one connection
// for the whole application, so whoever connects last owns the server that everyone uses.
struct MCPClient {
    // Stops any server the client holds, starts `command` (a path, never searched for) with
    // `arguments` and greets it.
    std::function<MCPServerCapabilities(const std::string& command, const std::vector<std::string>& arguments,
                                        std::stop_token stop)>
        connect;
    // The server's answer to the whole conversation.
    std::function<std::string(const std::vector<MCPMessage>& messages, std::stop_token stop)> sendMessage;
    // The server's tools in its order; an error answer gives none.
    std::function<std::vector<MCPToolDefinition>(std::stop_token stop)> listTools;
    // Stops the server; never throws.
    std::function<void()> disconnect;
    // Never throws.
    std::function<bool()> isConnected;
    // Connected to a running server started with exactly this command and these arguments.
    // Never throws.
    std::function<bool(const std::string& command, const std::vector<std::string>& arguments)> isServing;

    using Value = MCPClient;
    // The operations over `actor`.
    static MCPClient live(std::shared_ptr<MCPClientActor> actor);
    // Over the application's one actor, made at first use.
    static MCPClient liveValue();
    // Fixed answers that touch nothing and never throw.
    static MCPClient testValue();
};

}  // namespace tavlen
