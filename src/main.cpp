#include "base/TerminationSignals.h"
#include "mcp/config/MCPServerConfig.h"
#include "mcp/dispatch/MCPServer.h"
#include "mcp/transport/MCPSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPStreamServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    tavlen::MCPStreamServer::run(server);
    return 0;
}

// Replaces this process with the desktop program, which lies in the same folder as this
// executable (also when it was started through a link), passing the arguments and the
// environment on. Returns only when that fails.
int startDesktopProgram(char** argv) {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "tavlen: cannot find the desktop application: /proc/self/exe: %s\n",
                     error.message().c_str());
        return 1;
    }
    const auto program = executable.parent_path() / TAVLEN_DESKTOP_PROGRAM;
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "tavlen: cannot start the desktop application %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Held through the exec: the desktop program takes them once it can quit in order. The
    // MCP mode ends on them by their default action, as it always did.
    tavlen::TerminationSignals::block();
    const std::vector<std::string> arguments(argv, argv + argc);
    // The desktop application is a program of its own, so that this mode loads none of
    // its libraries.
    if (std::ranges::find(arguments, "--mcp") == arguments.end()) return startDesktopProgram(argv);
    tavlen::TerminationSignals::unblock();
    // The socket's folder exists before the mode acts, here as in the desktop program.
    return serveMcp(arguments, tavlen::mcpSocketPath());
}
