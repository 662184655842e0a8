/*
 * Fills a Unix-domain address from a path that fits whole, and records the exact length to pass to
 * bind or connect.
 */
#include "mcp/transport/MCPSocketAddress.h"

#include <cstddef>
#include <cstring>

namespace tavlen {

std::optional<MCPSocketAddress> MCPSocketAddress::make(const std::string& path) {
    if (path.empty() || path.size() > maxPathLength || path.find('\0') != std::string::npos) return std::nullopt;
    MCPSocketAddress address;
    address.address_.sun_family = AF_UNIX;
    std::memcpy(address.address_.sun_path, path.data(), path.size());
    // The length covers the family field, the path and its terminating NUL. The NUL is already
    // present because address_ is zero-initialized and the path is at most one byte shorter than
    // sun_path.
    address.length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

}  // namespace tavlen
