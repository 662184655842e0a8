#pragma once

#include <stop_token>

namespace tavlen {

// Serves the connection `fd` with a server of its own, configured anew from this
// process's own command line, until the peer closes it or it is shut down. Once `stop`
// is requested it starts no further request, and a request waiting for a file gives up
// before it writes; the request it carries out then is answered as far as the peer takes
// the answer at once. Leaves `fd` open: its owner closes it. Throws nothing.
void mcpHandleSocketClient(int fd, std::stop_token stop = {});

}  // namespace tavlen
