#pragma once

#include <sys/types.h>

#include <optional>

namespace tavlen {

// Whether the process at the other end of the connected Unix socket `fd` runs as the
// same user as this one. False when the kernel cannot tell.
bool mcpPeerIsSameUser(int fd);

// The process at the other end of the connected Unix socket `fd` (as it was when it
// connected), for naming the connection in messages; none when the kernel cannot tell.
std::optional<pid_t> mcpPeerProcess(int fd);

}  // namespace tavlen
