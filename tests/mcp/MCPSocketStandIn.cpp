// Not a test of its own: the Node peer suite runs this test program with this one test
// enabled as the application that listens on the socket, in the data folder it names.
#include "McpSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tavlen::testing {
namespace {

TEST(MCPSocketStandIn, DISABLED_ServeUntilInputEnds) {
    // The program's own private home replaced the suite's XDG folders.
    if (const char* data = std::getenv("TAVLEN_STANDIN_DATA_HOME")) setenv("XDG_DATA_HOME", data, 1);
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
