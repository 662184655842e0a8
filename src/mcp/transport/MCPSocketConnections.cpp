#include "mcp/transport/MCPSocketConnections.h"

#include "mcp/transport/MCPPeerCredentials.h"
#include "mcp/transport/MCPSocketRefusal.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tavlen {
namespace {

std::string peerName(int fd) {
    const auto process = mcpPeerProcess(fd);
    return process ? "of process " + std::to_string(*process) : "of an unknown process";
}

// Tells the peer why before closing: a forwarder passes it on to its client. The line is
// short and the connection new, so the send never waits; whether it arrives is the peer's.
void refuse(int fd, const std::string& why) {
    std::fprintf(stderr, "MCP socket: closed a connection %s at once: %s\n", peerName(fd).c_str(), why.c_str());
    const auto line = MCPSocketRefusal::line(why);
    [[maybe_unused]] const auto sent = ::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
}

}  // namespace

MCPSocketConnections::MCPSocketConnections(std::function<void(int fd, std::stop_token stop)> serve, std::size_t limit)
    : serve_(std::move(serve)), limit_(limit) {}

MCPSocketConnections::~MCPSocketConnections() { closeAll(); }

bool MCPSocketConnections::admit(int fd) {
    joinFinished();
    std::unique_lock lock(mutex_);
    const auto open = static_cast<std::size_t>(
        std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& handler) { return !handler.finished; }));
    if (open >= limit_) {
        lock.unlock();
        refuse(fd, std::to_string(open) + " connections are open, the most served at a time");
        return false;
    }
    auto& handler = handlers_.emplace_back(Handler{fd, false, {}});
    try {
        handler.thread = std::thread([this, &handler] { run(handler); });
    } catch (const std::exception& error) {
        handlers_.pop_back();
        lock.unlock();
        refuse(fd, std::string("no thread to serve it: ") + error.what());
        return false;
    }
    return true;
}

void MCPSocketConnections::run(Handler& handler) {
    // No exception may leave a thread; serve_ has its own barrier, this one is the last.
    try {
        serve_(handler.fd, stopping_.get_token());
    } catch (...) {
        std::fputs("MCP socket: a connection ended early\n", stderr);
    }
    std::lock_guard lock(mutex_);
    ::close(handler.fd);
    handler.fd = -1;
    handler.finished = true;
}

void MCPSocketConnections::joinFinished() {
    std::list<Handler> done;
    {
        std::lock_guard lock(mutex_);
        for (auto at = handlers_.begin(); at != handlers_.end();) {
            const auto next = std::next(at);
            if (at->finished) done.splice(done.end(), handlers_, at);
            at = next;
        }
    }
    // A finished handler only has to return; joined outside the lock all the same.
    for (auto& handler : done) handler.thread.join();
}

void MCPSocketConnections::closeAll() {
    stopping_.request_stop();
    std::list<Handler> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& handler : handlers_) {
            // The reading side only: the answer of a request being carried out still goes
            // out, and the stop ends any wait for the peer to take it.
            if (handler.fd >= 0) ::shutdown(handler.fd, SHUT_RD);
        }
        all.splice(all.end(), handlers_);
    }
    // Moved out of the list whole: each handler's place stays where its thread finds it.
    for (auto& handler : all) handler.thread.join();
}

std::size_t MCPSocketConnections::openCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& handler) { return !handler.finished; }));
}

}  // namespace tavlen
