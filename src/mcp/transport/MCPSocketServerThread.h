#pragma once

#include <string>
#include <thread>

namespace tavlen {

// Runs the socket server (mcpRunSocketServer) on a thread of its own beside the desktop
// application. Stopped and joined when it goes away, and with it every connection's
// handler: none runs on while static objects are destroyed after `main`.
class MCPSocketServerThread {
public:
    explicit MCPSocketServerThread(std::string socketPath);
    ~MCPSocketServerThread();
    MCPSocketServerThread(const MCPSocketServerThread&) = delete;
    MCPSocketServerThread& operator=(const MCPSocketServerThread&) = delete;

    // Does nothing (but say so) when no stop signal could be made: a server that cannot be
    // stopped would outlive `main`.
    void start();
    // Ends the accepting and stops the connections' handlers (MCPSocketConnections::closeAll)
    // without waiting for any thread: the first step of a quit, so that no request a peer
    // queued competes with the application's last writes. Called from the thread that
    // started the server.
    void requestStop();
    // Ends the accepting, shuts the open connections down and waits for every thread.
    void stop();

    const std::string& socketPath() const { return socketPath_; }

private:
    std::string socketPath_;
    int stopFd_ = -1;
    std::thread thread_;
};

}  // namespace tavlen
