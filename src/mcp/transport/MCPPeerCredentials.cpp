/*
 * Reads the SO_PEERCRED credentials of a Unix socket's peer, and uses them for both the same-user
 * check and the peer's process id.
 */
#include "mcp/transport/MCPPeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tavlen {
namespace {

std::optional<ucred> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A short result counts as a failure, so no field is read from a partly filled structure.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials;
}

}  // namespace

bool mcpPeerIsSameUser(int fd) {
    const auto credentials = peerCredentials(fd);
    return credentials && credentials->uid == ::geteuid();
}

std::optional<pid_t> mcpPeerProcess(int fd) {
    const auto credentials = peerCredentials(fd);
    // A process id of zero or less is treated as unknown.
    if (!credentials || credentials->pid <= 0) return std::nullopt;
    return credentials->pid;
}

}  // namespace tavlen
