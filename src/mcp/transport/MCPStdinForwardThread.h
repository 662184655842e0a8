#pragma once

namespace tavlen {

// Copies standard input to the connected socket on a thread of its own, then shuts down
// the socket's write side so the application sees the end of the input.
class MCPStdinForwardThread {
public:
    explicit MCPStdinForwardThread(int socketfd) : socketfd_(socketfd) {}

    // Starts the thread and lets it run on its own; false when it cannot be started.
    bool start();

private:
    int socketfd_;
};

}  // namespace tavlen
