#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace tavlen {

// The Unix-domain address of the socket path, built the same way by the server and the
// forwarder. A path that does not fit the address whole is refused rather than cut, so
// the two sides can never meet at a different, shortened path.
class MCPSocketAddress {
public:
    // None when the path is empty, holds a NUL byte, or is longer than the address holds.
    static std::optional<MCPSocketAddress> make(const std::string& path);
    // The longest path in bytes that fits.
    static constexpr std::size_t maxPathLength = sizeof(sockaddr_un::sun_path) - 1;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t length() const { return length_; }

private:
    MCPSocketAddress() = default;

    sockaddr_un address_{};
    socklen_t length_ = 0;
};

}  // namespace tavlen
