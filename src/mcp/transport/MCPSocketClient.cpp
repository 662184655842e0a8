/*
 * Implements the forwarder. It connects to the application's socket, checks that the peer runs as
 * the same user, starts a thread that forwards standard input to the socket, and copies the
 * socket's output to standard output. The first bytes are collected in head until MCPSocketRefusal
 * judges them, so a refusal line never reaches standard output. Once the connection is judged
 * served, head and every later chunk pass through unchanged.
 */
#include "mcp/transport/MCPSocketClient.h"

#include "base/Utf8.h"
#include "mcp/transport/MCPFileDescriptor.h"
#include "mcp/transport/MCPPeerCredentials.h"
#include "mcp/transport/MCPSocketAddress.h"
#include "mcp/transport/MCPSocketRefusal.h"
#include "mcp/transport/MCPStdinForwardThread.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace tavlen {

std::optional<int> mcpTrySocketClient(const std::string& socketPath, const std::string& notice) {
    // Ignored so that writing to a closed pipe or socket returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    const auto address = MCPSocketAddress::make(socketPath);
    if (!address) {
        const std::string line = "MCP: socket path too long (more than " +
                                 std::to_string(MCPSocketAddress::maxPathLength) +
                                 " bytes), serving without the application: " + Utf8::makeValid(socketPath) + "\n";
        std::fputs(line.c_str(), stderr);
        return std::nullopt;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Each return of none below happens before anything has been read or written, so the caller
    // can still serve by itself.
    if (fd < 0) return std::nullopt;
    if (::connect(fd, address->get(), address->length()) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Requests and their answers go only to an application of the same user.
    if (!mcpPeerIsSameUser(fd)) {
        std::fputs("MCP: the socket belongs to another user, serving without the application\n", stderr);
        ::close(fd);
        return std::nullopt;
    }
    MCPStdinForwardThread forwarding(fd);
    if (!forwarding.start()) {
        ::close(fd);
        return std::nullopt;
    }
    if (!notice.empty()) std::fputs((notice + "\n").c_str(), stderr);

    // The first bytes are held back until they cannot be a refusal line any more.
    std::string head;
    auto verdict = MCPSocketRefusal::Verdict::undecided;
    char buffer[MCPFileDescriptor::chunkSize];
    for (;;) {
        const auto count = MCPFileDescriptor::readSome(fd, buffer, sizeof buffer);
        // The end of the application's output and a read error both end the copying.
        if (count <= 0) break;
        const std::string_view received(buffer, static_cast<std::size_t>(count));
        if (verdict == MCPSocketRefusal::Verdict::served) {
            MCPFileDescriptor::writeAll(STDOUT_FILENO, received);
            continue;
        }
        head.append(received);
        verdict = MCPSocketRefusal::judge(head);
        if (verdict == MCPSocketRefusal::Verdict::refused) break;
        // Head is written once, at the moment the verdict becomes served; later chunks take the
        // branch above.
        if (verdict == MCPSocketRefusal::Verdict::served) MCPFileDescriptor::writeAll(STDOUT_FILENO, head);
    }
    // The connection closed before the first bytes could be judged, so whatever arrived is passed
    // on as output.
    if (verdict == MCPSocketRefusal::Verdict::undecided) MCPFileDescriptor::writeAll(STDOUT_FILENO, head);
    // Standard input may still be open: the forwarding ends here, not with the process.
    forwarding.stop();
    ::close(fd);
    // Any verdict other than refused gives status 0, including a connection that ended on a read
    // error.
    if (verdict != MCPSocketRefusal::Verdict::refused) return 0;
    // A refusal without a readable reason leaves the text after the colon empty.
    const auto reason = MCPSocketRefusal::reason(head).value_or("");
    std::fputs(("MCP: the running tavlen refused this connection: " + Utf8::makeValid(reason) + "\n").c_str(), stderr);
    return 1;
}

}  // namespace tavlen
