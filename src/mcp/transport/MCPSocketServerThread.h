#pragma once

#include <string>
#include <thread>

namespace tavlen {

// Runs the socket server (mcpRunSocketServer) on a thread of its own beside the desktop
// application. Stopped and joined when it goes away; connections being served go on.
class MCPSocketServerThread {
public:
    explicit MCPSocketServerThread(std::string socketPath);
    ~MCPSocketServerThread();
    MCPSocketServerThread(const MCPSocketServerThread&) = delete;
    MCPSocketServerThread& operator=(const MCPSocketServerThread&) = delete;

    void start();
    // Ends the accepting and waits for the thread.
    void stop();

    const std::string& socketPath() const { return socketPath_; }

private:
    std::string socketPath_;
    int stopFd_ = -1;
    std::thread thread_;
};

}  // namespace tavlen
