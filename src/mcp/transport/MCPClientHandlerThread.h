#pragma once

namespace tavlen {

// Serves one accepted connection (mcpHandleSocketClient) on a thread of its own, which
// owns the descriptor and ends when the peer closes it.
class MCPClientHandlerThread {
public:
    explicit MCPClientHandlerThread(int clientfd) : clientfd_(clientfd) {}

    // Starts the thread and lets it run on its own. When no thread can be started the
    // connection is closed.
    void start();

private:
    int clientfd_;
};

}  // namespace tavlen
