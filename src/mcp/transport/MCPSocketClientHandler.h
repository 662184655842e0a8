#pragma once

namespace tavlen {

// Serves the connection `fd` with a server of its own, configured anew from this
// process's own command line, until the peer closes it; then closes `fd`.
void mcpHandleSocketClient(int fd);

}  // namespace tavlen
