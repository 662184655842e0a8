#include "mcp/transport/MCPSocketServerThread.h"

#include "mcp/transport/MCPSocketServer.h"

#include <sys/eventfd.h>
#include <unistd.h>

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
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread([path = socketPath_, stopFd = stopFd_] { mcpRunSocketServer(path, stopFd); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP socket: cannot start the socket server: %s\n", error.what());
    }
}

void MCPSocketServerThread::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    if (stopFd_ >= 0 && ::write(stopFd_, &one, sizeof one) == sizeof one) {
        thread_.join();
    } else {
        // Without a way to wake it the thread keeps accepting until the process ends.
        thread_.detach();
    }
}

}  // namespace tavlen
