#pragma once

#include <thread>

namespace tavlen {

// Copies standard input to the connected socket on a thread of its own, then shuts down
// the socket's write side so the application sees the end of the input.
//
// The thread is this object's, never detached: `stop` (and the destructor) ends it and
// returns once it has ended. It waits for standard input together with a stop pipe, so
// input that stays open with nothing coming does not hold it; a write to an application
// that no longer reads is ended by shutting the socket's write side. The socket stays
// open: it is the caller's, to close once the thread has ended.
class MCPStdinForwardThread {
public:
    explicit MCPStdinForwardThread(int socketfd) : socketfd_(socketfd) {}
    ~MCPStdinForwardThread();
    MCPStdinForwardThread(const MCPStdinForwardThread&) = delete;
    MCPStdinForwardThread& operator=(const MCPStdinForwardThread&) = delete;

    // Starts the thread; false when it cannot be started.
    bool start();
    // Ends the thread, if started, and waits for it. Called once the answers have ended.
    void stop();

private:
    int socketfd_;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::thread thread_;
};

}  // namespace tavlen
