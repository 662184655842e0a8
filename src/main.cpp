#include "mcp/rpc/MCPServer.h"
#include "mcp/config/MCPServerConfig.h"
#include "mcp/transport/MCPSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "ui/DesktopApp.h"

#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool mcpMode = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0) mcpMode = true;
    }
    // Both modes make sure the socket's folder exists before acting on the mode.
    const auto socketPath = tavlen::mcpSocketPath();
    if (mcpMode) {
        // Forward to the running application when there is one; else serve here. No
        // store, window or database is made in this mode.
        if (tavlen::mcpTrySocketClient(socketPath)) return 0;
        tavlen::MCPServer server(tavlen::MCPServerConfig::parse(std::vector<std::string>(argv, argv + argc)));
        server.run();
        return 0;
    }
    tavlen::MCPSocketServerThread socketServer(socketPath);
    socketServer.start();
    return tavlen::runDesktopApplication(argc, argv);
}
