#pragma once

namespace tavlen {

// Whether the process at the other end of the connected Unix socket `fd` runs as the
// same user as this one. False when the kernel cannot tell.
bool mcpPeerIsSameUser(int fd);

}  // namespace tavlen
