#pragma once

namespace tavlen {

// Serves the connection `fd` with a server of its own, configured anew from this
// process's own command line, until the peer closes it or it is shut down. Leaves `fd`
// open: its owner closes it. Throws nothing.
void mcpHandleSocketClient(int fd);

}  // namespace tavlen
