/*
 * Builds a fresh MCPServer for each connection from this process's own arguments, then runs the
 * stream server with the same descriptor for reading and writing. Any exception becomes a message
 * on standard error.
 */
#include "mcp/transport/MCPSocketClientHandler.h"

#include "mcp/config/MCPProcessArguments.h"
#include "mcp/config/MCPServerConfig.h"
#include "mcp/dispatch/MCPServer.h"
#include "mcp/transport/MCPStreamServer.h"

#include <cstdio>

namespace tavlen {

void mcpHandleSocketClient(int fd, std::stop_token stop) {
    try {
        MCPServer server(MCPServerConfig::parse(mcpProcessArguments()), stop);
        MCPStreamServer::serve(server, fd, fd, stop);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP socket: a connection ended early: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "MCP socket: a connection ended early\n");
    }
}

}  // namespace tavlen
