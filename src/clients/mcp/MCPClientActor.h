#pragma once

#include "clients/mcp/MCPMessage.h"
#include "clients/mcp/MCPServerCapabilities.h"
#include "clients/mcp/MCPToolDefinition.h"
#include "protocol/JSONRPCResponse.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// Owns at most one MCP server process and talks JSON-RPC with it, one JSON text per line
// over the child's standard input and output.
//
// Concurrency: every member may be called from any thread. connect and disconnect run one
// at a time; a request waits for its answer without holding a lock, so several requests may
// wait at once and a disconnect may run meanwhile. Lines are written one at a time, each
// whole; a writer waits for its turn no longer than its own call may take. Each connection
// has one reader thread, joined when the connection is stopped; it also notices the
// server's exit, reaps it at once and ends what is left of its process group. Every wait
// ends: with the answer, with MCPError::timedOut after the call's limit, with
// MCPError::cancelled when the call's stop is requested, with MCPError::connectionEnded
// when the server exits, its output ends or a line to it could not be written whole, or
// with MCPError::notConnected when a disconnect (also the one that starts a connect)
// takes the connection away.
class MCPClientActor {
public:
    struct Limits {
        std::chrono::milliseconds initialize{30'000};
        std::chrono::milliseconds listTools{30'000};
        std::chrono::milliseconds sampling{300'000};
        // How long the answer to a request of the server may wait for the server to take
        // it in; then the connection ends, as the server would wait for it forever.
        std::chrono::milliseconds reply{30'000};
        // How long a stopped server may take to end after SIGTERM before SIGKILL; short,
        // since quitting the application waits for it.
        std::chrono::milliseconds stopGrace{1'000};
        // The most bytes of one unfinished line kept; more ends the connection.
        std::size_t lineLimit = std::size_t{16} << 20;
    };

    MCPClientActor();
    explicit MCPClientActor(Limits limits);
    // Stops the server, if any.
    ~MCPClientActor();
    MCPClientActor(const MCPClientActor&) = delete;
    MCPClientActor& operator=(const MCPClientActor&) = delete;

    // Disconnects, starts `command` (a path, absolute or relative to the current folder; no
    // search, no shell) with `arguments`, standard error discarded, and greets the server.
    // Throws std::system_error when it cannot start, MCPError::serverError when the server
    // refuses the greeting (the server keeps running, not connected), or a write error.
    // A stop requested before the start starts nothing; one during the greeting leaves
    // the server running, not connected.
    MCPServerCapabilities performConnect(const std::string& command, const std::vector<std::string>& arguments,
                                         std::stop_token stop = {});
    // Asks the server to answer a conversation; also without a completed greeting.
    std::string performSendMessage(const std::vector<MCPMessage>& messages, std::stop_token stop = {});
    // The server's tools; an error answer or a malformed one gives none.
    std::vector<MCPToolDefinition> performListTools(std::stop_token stop = {});
    // Stops the server (SIGTERM to its process group, SIGKILL after the grace), reaps it and
    // fails every waiting request with MCPError::notConnected. Never fails.
    void performDisconnect();
    // True from a completed greeting until the connection ends (the server exited, its
    // output ended, a line could not be written) or is taken away.
    bool isConnected() const;
    // Connected to a server started with exactly `command` and `arguments`.
    bool isServing(const std::string& command, const std::vector<std::string>& arguments) const;
    // The identifier of the next request: 0 at first, never reset.
    std::int64_t nextRequestId() const;

    // Sends one request and waits at most `timeLimit` for the answer with its identifier.
    JSONRPCResponse sendRequest(std::string_view method, std::string_view paramsJSON,
                                std::chrono::milliseconds timeLimit, std::stop_token stop = {});
    // Writes one line and its line feed; MCPError::notConnected without a server.
    void sendRawString(std::string_view line);

private:
    class Connection;
    using Waiter = std::promise<JSONRPCResponse>;

    JSONRPCResponse request(const std::shared_ptr<Connection>& connection, std::string_view method,
                            std::string_view paramsJSON, std::chrono::milliseconds timeLimit, std::stop_token stop);
    // Writes `line` whole or ends the connection; `method` and `limit` name the call whose
    // time ran out before the line's turn came.
    void write(Connection& connection, std::string_view line, std::chrono::steady_clock::time_point deadline,
               const std::stop_token& stop, std::string_view method, std::chrono::milliseconds limit);
    void disconnectHoldingLifecycle();
    std::shared_ptr<Connection> current() const;
    bool forget(std::int64_t id);
    void fail(std::int64_t id, const std::exception_ptr& error);

    // Called by a connection's reader thread.
    friend class Connection;
    bool receive(Connection& connection, std::string_view chunk);  // false: stop reading
    void deliverLine(std::string_view line, std::vector<std::string>& replies);  // holding mutex_
    void reply(Connection& connection, const std::string& line);
    void endConnection(Connection& connection, const std::exception_ptr& error);
    void endHoldingMutex(Connection& connection, const std::exception_ptr& error);
    void failAllWaiting(const std::exception_ptr& error);  // holding mutex_

    const Limits limits_;
    std::mutex lifecycle_;  // one connect or disconnect at a time
    mutable std::mutex mutex_;  // everything below
    std::shared_ptr<Connection> connection_;
    std::int64_t requestId_ = 0;
    std::map<std::int64_t, std::shared_ptr<Waiter>> pendingResponses_;
    bool connected_ = false;
    MCPServerCapabilities capabilities_;
};

}  // namespace tavlen
