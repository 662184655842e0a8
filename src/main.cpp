#include "mcp/MCPSocketPath.h"
#include "ui/DesktopApp.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool mcpMode = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0) mcpMode = true;
    }
    // Both modes make sure the socket's folder exists before acting on the mode.
    const auto socketPath = tavlen::mcpSocketPath();
    if (mcpMode) {
        std::fputs("tavlen: the MCP server mode is not available in this build yet\n", stderr);
        return 1;
    }
    return tavlen::runDesktopApplication(argc, argv);
}
