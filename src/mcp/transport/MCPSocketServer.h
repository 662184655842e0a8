#pragma once

#include <string>

namespace tavlen {

// The application's socket server: removes a leftover socket file, listens at
// `socketPath` (owner only) and serves each connection of the same user on a thread of
// its own, up to MCPSocketConnections::defaultLimit at a time. Returns when it cannot
// start, when accepting fails for good, or when `stopFd` (if not -1) becomes readable;
// before it returns, every connection is shut down and every handler joined, and the
// socket file it made is removed, unless another server has put its own in its place.
void mcpRunSocketServer(const std::string& socketPath, int stopFd = -1);

}  // namespace tavlen
