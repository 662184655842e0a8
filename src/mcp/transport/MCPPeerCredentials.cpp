#include "mcp/transport/MCPPeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tavlen {

bool mcpPeerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

}  // namespace tavlen
