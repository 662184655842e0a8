#include "mcp/transport/MCPStdinForwardThread.h"

#include "mcp/transport/MCPFileDescriptor.h"

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace tavlen {
namespace {

void forwardStandardInput(int socketfd) {
    char buffer[MCPFileDescriptor::chunkSize];
    for (;;) {
        const auto count = MCPFileDescriptor::readSome(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) break;
        MCPFileDescriptor::writeAll(socketfd, std::string_view(buffer, static_cast<std::size_t>(count)));
    }
    ::shutdown(socketfd, SHUT_WR);
}

}  // namespace

bool MCPStdinForwardThread::start() {
    try {
        std::thread(forwardStandardInput, socketfd_).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tavlen
