#include "mcp/transport/MCPSocketServer.h"

#include "base/FileIdentity.h"
#include "base/Utf8.h"
#include "mcp/transport/MCPPeerCredentials.h"
#include "mcp/transport/MCPSocketAddress.h"
#include "mcp/transport/MCPSocketClientHandler.h"
#include "mcp/transport/MCPSocketConnections.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace tavlen {
namespace {

constexpr int backlog = 5;
constexpr auto transientPause = std::chrono::milliseconds(100);

void report(const std::string& line) { std::fputs(line.c_str(), stderr); }

// Errors after which a later accept can succeed: a peer that gave up while queued, or
// descriptors running out for a moment.
bool isTransient(int error) {
    return error == EINTR || error == ECONNABORTED || error == EMFILE || error == ENFILE || error == ENOBUFS ||
           error == ENOMEM || error == EPROTO;
}

// Waits for a connection or the stop signal; true when a connection may be accepted.
bool waitForConnection(int listenFd, int stopFd) {
    if (stopFd < 0) return true;
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

}  // namespace

void mcpRunSocketServer(const std::string& socketPath, int stopFd) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto address = MCPSocketAddress::make(socketPath);
    if (!address) {
        report("MCP socket: socket path too long (more than " + std::to_string(MCPSocketAddress::maxPathLength) +
               " bytes): " + Utf8::makeValid(socketPath) + "\n");
        return;
    }
    ::unlink(socketPath.c_str());

    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        report("MCP socket: socket() failed\n");
        return;
    }
    if (::bind(listenFd, address->get(), address->length()) != 0) {
        report("MCP socket: bind() failed\n");
        ::close(listenFd);
        return;
    }
    // The folder is the owner's alone already; the socket file says so as well.
    ::chmod(socketPath.c_str(), S_IRUSR | S_IWUSR);
    const auto made = FileIdentity::of(socketPath);
    if (::listen(listenFd, backlog) != 0) {
        report("MCP socket: listen() failed\n");
        ::close(listenFd);
        ::unlink(socketPath.c_str());
        return;
    }
    report("MCP socket server listening on " + Utf8::makeValid(socketPath) + "\n");

    MCPSocketConnections connections(mcpHandleSocketClient);
    bool shortOfDescriptors = false;
    while (waitForConnection(listenFd, stopFd)) {
        const int clientFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (clientFd < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (isTransient(error)) {
                // Said once per shortage, not at every attempt.
                const bool shortage = error == EMFILE || error == ENFILE;
                if (shortage && !shortOfDescriptors) {
                    report("MCP socket: out of file descriptors; accepting again once some are free\n");
                }
                shortOfDescriptors = shortage;
                std::this_thread::sleep_for(transientPause);
                continue;
            }
            report("MCP socket: accept() failed\n");
            break;
        }
        shortOfDescriptors = false;
        if (!mcpPeerIsSameUser(clientFd)) {
            report("MCP socket: refused a connection of another user\n");
            ::close(clientFd);
            continue;
        }
        connections.admit(clientFd);
    }
    // A socket that another server has put in its place since is that one's. Looked at
    // while the listening socket still holds its own file, whose identity no file made
    // meanwhile can have.
    if (made && FileIdentity::of(socketPath) == made) ::unlink(socketPath.c_str());
    ::close(listenFd);
    connections.closeAll();
}

}  // namespace tavlen
