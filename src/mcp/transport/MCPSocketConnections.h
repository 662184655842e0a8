#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tavlen {

// The connections the socket server serves, each on a handler thread of its own, at most
// `limit` at a time.
//
// Concurrency: admit() and closeAll() are called by one thread, the accepting one; the
// handlers run on their own threads. A handler, once `serve` returns, closes its
// descriptor and counts itself finished in one step under the lock; closeAll shuts down,
// under the same lock, only the descriptors still open. So closeAll never touches a
// descriptor number the system has handed out again, and a connection that is over no
// longer counts against the limit by the time its peer sees it closed. Every thread is
// joined: finished ones at the next admit, all of them in closeAll, which the destructor
// calls. No handler outlives this object. The stop closeAll requests reaches every
// handler through its token before any descriptor is shut down, so the lines a peer sent
// and the handler still reads after the shutdown are not carried out. Only the reading
// side is shut down: the answer of the request a handler carries out at the stop still
// reaches its peer, and the handler waits for no peer once the stop is requested.
class MCPSocketConnections {
public:
    static constexpr std::size_t defaultLimit = 16;

    // `serve` is called on the handler thread with the connection's descriptor and the
    // token of closeAll's stop; it returns when the connection is over, or soon after the
    // stop without waiting for its peer to read, and leaves the descriptor open.
    explicit MCPSocketConnections(std::function<void(int fd, std::stop_token stop)> serve,
                                  std::size_t limit = defaultLimit);
    ~MCPSocketConnections();
    MCPSocketConnections(const MCPSocketConnections&) = delete;
    MCPSocketConnections& operator=(const MCPSocketConnections&) = delete;

    // Serves the accepted connection `fd`, which this object owns from now on. Over the
    // limit, or when no thread can be started, `fd` is closed at once with a line on
    // standard error naming the peer, after a refusal line to the peer saying why
    // (MCPSocketRefusal). False then.
    bool admit(int fd);

    // Stops every handler and shuts the reading side of every open connection down, so that
    // its handler's reads end, and waits for every handler. A handler inside a tool call
    // finishes that call and sends its answer as far as the peer takes it at once, or gives
    // the call up while it waits for a file; it starts no other.
    void closeAll();

    // The connections being served now.
    std::size_t openCount() const;

private:
    struct Handler {
        int fd;
        bool finished = false;
        std::thread thread;
    };

    void run(Handler& handler);
    void joinFinished();

    std::function<void(int, std::stop_token)> serve_;
    std::stop_source stopping_;
    std::size_t limit_;
    mutable std::mutex mutex_;
    std::list<Handler> handlers_;  // a list: a running handler keeps its place when others go
};

}  // namespace tavlen
