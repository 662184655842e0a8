#include "base/AppPaths.h"
#include "base/InstanceLock.h"
#include "mcp/config/MCPServerConfig.h"
#include "mcp/rpc/MCPServer.h"
#include "mcp/transport/MCPSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "ui/DesktopApp.h"
#include "ui/DesktopDisplay.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

int serveMcp(const std::vector<std::string>& arguments, const std::string& socketPath) {
    // Forward to the running application when there is one; else serve here. No store,
    // window or database is made in this mode.
    const std::string notice =
        tavlen::MCPServerConfig::vaultPathArgument(arguments)
            ? "MCP: forwarding to the running tavlen, which serves with its own vault setting: --vault-path has no "
              "effect here"
            : "";
    if (const auto status = tavlen::mcpTrySocketClient(socketPath, notice)) return *status;
    tavlen::MCPServer server(tavlen::MCPServerConfig::parse(arguments));
    server.run();
    return 0;
}

int runApplication(int argc, char** argv, const std::vector<std::string>& arguments, const std::string& socketPath) {
    // One application per data folder: a second one would take over the socket and write
    // the same files. Taken before the socket server starts.
    std::unique_ptr<tavlen::InstanceLock> instance;
    try {
        instance = tavlen::InstanceLock::tryTake(tavlen::AppPaths::instanceLockFile());
        if (!instance) {
            std::fputs("tavlen is already running (in the system tray, or as an open window)\n", stderr);
            return 0;
        }
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "tavlen: %s; starting without the check for another running tavlen\n", error.what());
    }
    // Without a display the toolkit would abort the process, leaving the socket behind.
    if (!tavlen::DesktopDisplay::available(arguments)) {
        std::fputs("tavlen: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); `tavlen --mcp` is the mode "
                   "that needs none\n",
                   stderr);
        return 1;
    }
    tavlen::MCPSocketServerThread socketServer(socketPath);
    socketServer.start();
    return tavlen::runDesktopApplication(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool mcpMode = std::ranges::find(arguments, "--mcp") != arguments.end();
    // Both modes make sure the socket's folder exists before acting on the mode.
    const auto socketPath = tavlen::mcpSocketPath();
    if (mcpMode) return serveMcp(arguments, socketPath);
    return runApplication(argc, argv, arguments, socketPath);
}
