/*
 * Connects a test to a Unix stream socket and exchanges newline-delimited text with it. Connecting
 * is retried every 10 ms for up to 30 seconds, so a server that is still starting is waited for.
 * waitForListener uses the same loop only as a probe. send loops over partial writes. readLine
 * buffers incoming bytes in pending_ and splits off one line per call, failing the test after
 * stallMilliseconds of silence.
 */
#include "McpSocketClient.h"
#include "McpStall.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tavlen::testing {
namespace {

constexpr auto startBound = std::chrono::seconds(30);

int connectOnce(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path of its full length or longer is
    // refused rather than cut short.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connects, trying again while the server is still starting; -1 when it never listens.
int connectOnceListening(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + startBound;
    for (;;) {
        const int fd = connectOnce(path);
        // The deadline is checked only after a failed attempt, so at least one attempt is always
        // made.
        if (fd >= 0 || std::chrono::steady_clock::now() > giveUp) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool waitForListener(const std::string& path) {
    const int fd = connectOnceListening(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// fd_ stays -1 when no connection was made within the bound; connected() reports this.
McpSocketClient::McpSocketClient(const std::string& path) : fd_(connectOnceListening(path)) {}

McpSocketClient::~McpSocketClient() {
    if (fd_ >= 0) ::close(fd_);
}

void McpSocketClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        const auto written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ADD_FAILURE() << "the socket server stopped reading";
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void McpSocketClient::shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

std::optional<std::string> McpSocketClient::readLine() {
    for (;;) {
        // A line already buffered is returned before any new read, so several lines that arrive in
        // one read come out one per call.
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        pollfd descriptor{fd_, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, stallMilliseconds);
        if (ready == 0) {
            ADD_FAILURE() << "no answer from the socket server";
            return std::nullopt;
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (ready < 0) continue;
        char buffer[4096];
        const auto count = ::read(fd_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // End of stream or a read error ends the lines; a partial line left in pending_ is never
        // returned.
        if (count <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace tavlen::testing
