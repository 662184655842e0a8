// Not a test of its own: the Node peer suite runs this test program with this one test
// enabled as the application that listens on the socket, in the XDG folders it sets.
#include "McpSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace tavlen::testing {
namespace {

TEST(MCPSocketStandIn, DISABLED_ServeUntilInputEnds) {
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    ASSERT_TRUE(waitForListener(server.socketPath()));
    std::printf("stand-in ready\n");
    std::fflush(stdout);
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace
}  // namespace tavlen::testing
