#include "mcp/transport/MCPFileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace tavlen {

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

}  // namespace tavlen
