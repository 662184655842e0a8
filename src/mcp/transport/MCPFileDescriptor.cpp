#include "mcp/transport/MCPFileDescriptor.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tavlen {
namespace {

// Waits until the socket `fd` takes more bytes (or has failed) or `stopFd` becomes
// readable; false once it has.
bool writableBeforeStop(int fd, int stopFd) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) >= 0) return fds[1].revents == 0;
        if (errno != EINTR) return false;
    }
}

}  // namespace

ssize_t MCPFileDescriptor::readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const auto count = ::read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool MCPFileDescriptor::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool MCPFileDescriptor::sendAll(int fd, std::string_view bytes, int stopFd) {
    bool stopped = false;
    while (!bytes.empty()) {
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || stopped) return false;
        // Once stopped, one more try: the socket may have made room while the stop came.
        stopped = !writableBeforeStop(fd, stopFd);
    }
    return true;
}

}  // namespace tavlen
