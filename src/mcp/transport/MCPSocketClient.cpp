#include "mcp/transport/MCPSocketClient.h"

#include "base/Utf8.h"
#include "mcp/transport/MCPFileDescriptor.h"
#include "mcp/transport/MCPPeerCredentials.h"
#include "mcp/transport/MCPSocketAddress.h"
#include "mcp/transport/MCPStdinForwardThread.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace tavlen {

bool mcpTrySocketClient(const std::string& socketPath, const std::string& notice) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto address = MCPSocketAddress::make(socketPath);
    if (!address) {
        const std::string line = "MCP: socket path too long (more than " +
                                 std::to_string(MCPSocketAddress::maxPathLength) +
                                 " bytes), serving without the application: " + Utf8::makeValid(socketPath) + "\n";
        std::fputs(line.c_str(), stderr);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, address->get(), address->length()) != 0) {
        ::close(fd);
        return false;
    }
    // Requests and their answers go only to an application of the same user.
    if (!mcpPeerIsSameUser(fd)) {
        std::fputs("MCP: the socket belongs to another user, serving without the application\n", stderr);
        ::close(fd);
        return false;
    }
    MCPStdinForwardThread forwarding(fd);
    if (!forwarding.start()) {
        ::close(fd);
        return false;
    }
    if (!notice.empty()) std::fputs((notice + "\n").c_str(), stderr);

    char buffer[MCPFileDescriptor::chunkSize];
    for (;;) {
        const auto count = MCPFileDescriptor::readSome(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        MCPFileDescriptor::writeAll(STDOUT_FILENO, std::string_view(buffer, static_cast<std::size_t>(count)));
    }
    // Standard input may still be open: the forwarding ends here, not with the process.
    forwarding.stop();
    ::close(fd);
    return true;
}

}  // namespace tavlen
