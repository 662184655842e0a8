/*
 * Hands an accepted descriptor to a detached thread that serves it; the lambda copies the
 * descriptor, so the thread does not depend on this object.
 */
#include "mcp/transport/MCPClientHandlerThread.h"

#include "mcp/transport/MCPSocketClientHandler.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace tavlen {

void MCPClientHandlerThread::start() {
    try {
        std::thread([fd = clientfd_] { mcpHandleSocketClient(fd); }).detach();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP socket: cannot serve a connection: %s\n", error.what());
        ::close(clientfd_);
    }
}

}  // namespace tavlen
