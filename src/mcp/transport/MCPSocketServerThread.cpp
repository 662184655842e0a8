/*
 * Runs the server on its own thread with an eventfd, made at construction, as its stop signal. The
 * thread gets copies of the path and the descriptor, and mcpRunSocketServer returns once that
 * descriptor becomes readable. stop() writes the signal and then joins. The destructor stops
 * before it closes the descriptor, so no running server is left polling a closed one.
 */
#include "mcp/transport/MCPSocketServerThread.h"

#include "mcp/transport/MCPSocketServer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace tavlen {

MCPSocketServerThread::MCPSocketServerThread(std::string socketPath)
    : socketPath_(std::move(socketPath)), stopFd_(::eventfd(0, EFD_CLOEXEC)) {}

MCPSocketServerThread::~MCPSocketServerThread() {
    stop();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void MCPSocketServerThread::start() {
    // A second start while the thread runs does nothing.
    if (thread_.joinable()) return;
    if (stopFd_ < 0) {
        std::fputs("MCP socket: cannot make the server's stop signal; serving no connections\n", stderr);
        return;
    }
    try {
        thread_ = std::thread([path = socketPath_, stopFd = stopFd_] { mcpRunSocketServer(path, stopFd); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP socket: cannot start the socket server: %s\n", error.what());
    }
}

void MCPSocketServerThread::requestStop() {
    // Without a started thread there is no server to signal.
    if (!thread_.joinable()) return;
    // Adding one to a counter that is far from full: only an interruption can get in the way.
    const std::uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void MCPSocketServerThread::stop() {
    if (!thread_.joinable()) return;
    requestStop();
    thread_.join();
}

}  // namespace tavlen
