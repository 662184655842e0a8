/*
 * Copies standard input to the socket on its own thread. Before each read, the thread polls
 * standard input together with the read end of a stop pipe. Every way the thread ends, including
 * an exception, shuts the socket's write side down. stop() closes the pipe's read end only after
 * the join, so the thread never polls a closed descriptor. stop() is safe to call again, since it
 * resets both descriptors to -1.
 */
#include "mcp/transport/MCPStdinForwardThread.h"

#include "mcp/transport/MCPFileDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace tavlen {
namespace {

// Whether standard input has something (or its end) to read before the stop pipe does.
bool inputBeforeStop(int stopfd) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopfd, POLLIN, 0}};
    for (;;) {
        // When both are ready at once the stop wins. A poll error other than an interruption also
        // ends the forwarding.
        if (::poll(fds, 2, -1) >= 0) return fds[1].revents == 0;
        if (errno != EINTR) return false;
    }
}

void forwardStandardInput(int socketfd, int stopfd) {
    try {
        char buffer[MCPFileDescriptor::chunkSize];
        while (inputBeforeStop(stopfd)) {
            const auto count = MCPFileDescriptor::readSome(STDIN_FILENO, buffer, sizeof buffer);
            // Zero is the end of the input and a negative count a failed read; both end the loop,
            // and the shutdown below lets the application see the end.
            if (count <= 0) break;
            MCPFileDescriptor::writeAll(socketfd, std::string_view(buffer, static_cast<std::size_t>(count)));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP: forwarding the input failed: %s\n", error.what());
    }
    ::shutdown(socketfd, SHUT_WR);
}

}  // namespace

MCPStdinForwardThread::~MCPStdinForwardThread() { stop(); }

bool MCPStdinForwardThread::start() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    stopRead_ = pipeFds[0];
    stopWrite_ = pipeFds[1];
    try {
        thread_ = std::thread(forwardStandardInput, socketfd_, stopRead_);
        return true;
    } catch (const std::exception&) {
        // The thread never started, so this only closes both pipe ends, leaving no descriptor
        // behind.
        stop();
        return false;
    }
}

void MCPStdinForwardThread::stop() {
    // Closing the pipe's write end makes its read end readable: the wait ends.
    if (stopWrite_ >= 0) ::close(stopWrite_);
    stopWrite_ = -1;
    if (thread_.joinable()) {
        ::shutdown(socketfd_, SHUT_WR);
        thread_.join();
    }
    if (stopRead_ >= 0) ::close(stopRead_);
    stopRead_ = -1;
}

}  // namespace tavlen
