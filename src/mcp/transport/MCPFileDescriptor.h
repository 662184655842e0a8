#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace tavlen {

// Reads and writes of the server's pipes and sockets.
class MCPFileDescriptor {
public:
    static constexpr std::size_t chunkSize = 4096;

    // Up to `size` bytes; 0 at the end of input, -1 on an error. Interrupted reads are repeated.
    static ssize_t readSome(int fd, char* buffer, std::size_t size);
    // Writes all of `bytes`, continuing partial and interrupted writes. False when the
    // peer has gone or another error stops it.
    static bool writeAll(int fd, std::string_view bytes);
    // Sends all of `bytes` on the socket `fd`, waiting for the peer to take them until
    // `stopFd` becomes readable; from then on only as far as the socket takes them without
    // waiting, so that a peer that does not read holds no stop. False when not all was sent.
    static bool sendAll(int fd, std::string_view bytes, int stopFd);
};

}  // namespace tavlen
