#include "clients/mcp/MCPClientActor.h"

#include "base/BoundedJson.h"
#include "base/ChildProcess.h"
#include "base/StopEvent.h"
#include "base/Utf8.h"
#include "clients/mcp/MCPClientProtocol.h"
#include "clients/mcp/MCPError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tavlen {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One line as JSON, or none when it is not JSON (which includes text that is not UTF-8),
// is nested too deeply or has more after the value.
std::optional<nlohmann::json> parseLine(std::string_view line) {
    auto parsed = BoundedJson::parse<nlohmann::json>(line);
    if (!parsed) return std::nullopt;
    return std::move(parsed.value());
}

[[noreturn]] void throwErrno(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

int pollMilliseconds(SteadyClock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

// What became of one line written to the server.
enum class Written {
    whole,
    noTurn,   // the deadline or the stop came before the line's turn: nothing was written
    stalled,  // the deadline passed before the server had read it all
    stopped,  // the caller's stop, or the connection being stopped, came first
};

}  // namespace

// One started server: its process, its pipes and the thread that reads its output and
// watches for its exit.
class MCPClientActor::Connection {
public:
    Connection(MCPClientActor& actor, std::unique_ptr<ChildProcess> child) : actor_(actor), child_(std::move(child)) {
        wake_ = ::eventfd(0, EFD_CLOEXEC);
        if (wake_ < 0) throwErrno(errno, "cannot prepare the MCP server's reader");
        // Writes wait in poll instead, so that they can give up; reads never block, so that
        // the output of a server that exited can be taken to its last byte.
        for (const int fd : {child_->stdinFd(), child_->stdoutFd()}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }

    ~Connection() {
        if (reader_.joinable()) stop(std::chrono::milliseconds(0));
        ::close(wake_);
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void startReading() {
        reader_ = std::thread([this] { readUntilEnd(); });
    }

    // Ends the reader, whose answer to the server may wait to be written, then the process
    // group. Not from the reader thread.
    void stop(std::chrono::milliseconds grace) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        if (reader_.joinable()) reader_.join();
        child_->stopGroup(grace);
    }

    // Writes all of `bytes` in its turn, so that lines never interleave. Gives up at the
    // deadline, on `stop`, or when the connection is being stopped; throws
    // std::system_error when the write fails. `partly` tells whether some bytes went out.
    Written writeLine(std::string_view bytes, SteadyClock::time_point deadline, const std::stop_token& stop,
                      bool& partly) {
        partly = false;
        {
            std::unique_lock lock(turn_);
            if (!turnFree_.wait_until(lock, stop, deadline, [&] { return !writing_; })) return Written::noTurn;
            writing_ = true;
        }
        struct Turn {
            Connection& connection;
            ~Turn() {
                {
                    std::lock_guard lock(connection.turn_);
                    connection.writing_ = false;
                }
                connection.turnFree_.notify_one();
            }
        } turn{*this};
        std::optional<StopEvent> stopped;
        if (stop.stop_possible()) stopped.emplace(stop);
        const int fd = child_->stdinFd();
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written >= 0) {
                partly = true;
                bytes.remove_prefix(static_cast<std::size_t>(written));
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN) throwErrno(errno, "cannot write to the MCP server");
            if (stop.stop_requested()) return Written::stopped;
            if (SteadyClock::now() >= deadline) return Written::stalled;
            pollfd ready[3] = {{fd, POLLOUT, 0}, {wake_, POLLIN, 0}, {stopped ? stopped->fd() : -1, POLLIN, 0}};
            ::poll(ready, 3, pollMilliseconds(deadline));
            if (ready[1].revents) return Written::stopped;
        }
        return Written::whole;
    }

    // What the server was started with; set before the connection is shared, never changed.
    std::string command;
    std::vector<std::string> arguments;

    // Guarded by the actor's mutex_.
    std::string readBuffer;
    std::exception_ptr ended;  // why no answer can come any more

private:
    void readUntilEnd() {
        try {
            std::string chunk(64 * 1024, '\0');
            bool outputOpen = true;
            for (;;) {
                pollfd ready[3] = {{wake_, POLLIN, 0},
                                   {outputOpen ? child_->stdoutFd() : -1, POLLIN, 0},
                                   {child_->exitFd(), POLLIN, 0}};
                if (::poll(ready, 3, -1) < 0) {
                    if (errno == EINTR) continue;
                    throwErrno(errno, "cannot wait for the MCP server's output");
                }
                if (ready[0].revents) return;
                if (ready[1].revents) {
                    const auto outcome = readOutput(chunk);
                    // Once the connection has ended, the output is of no more use; the exit
                    // is still watched, so that the server is reaped when it comes.
                    outputOpen = outcome == Read::some || outcome == Read::none;
                    if (outcome == Read::ended)
                        actor_.endConnection(
                            *this, std::make_exception_ptr(MCPError::connectionEnded("the MCP server's output ended")));
                }
                if (ready[2].revents) {
                    serverExited(chunk, outputOpen);
                    return;
                }
            }
        } catch (...) {
            try {
                actor_.endConnection(*this, std::current_exception());
            } catch (...) {
                // Nothing is left to tell; the callers' time limits still end their waits.
            }
        }
    }

    // `refused`: the actor takes nothing more, as the connection has ended.
    enum class Read { some, none, ended, refused };

    // One read of what the output holds now.
    Read readOutput(std::string& chunk) {
        const ssize_t count = ::read(child_->stdoutFd(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) return Read::none;
            throwErrno(errno, "cannot read the MCP server's output");
        }
        if (count == 0) return Read::ended;
        const bool goOn = actor_.receive(*this, std::string_view(chunk.data(), static_cast<std::size_t>(count)));
        return goOn ? Read::some : Read::refused;
    }

    // Takes what the server wrote before it exited, reaps it, tells the callers and ends
    // the rest of its group, which may still hold the output open.
    void serverExited(std::string& chunk, bool outputOpen) {
        while (outputOpen) outputOpen = readOutput(chunk) == Read::some;
        const auto exit = child_->tryWait();
        std::string how = "the MCP server exited";
        if (exit && exit->signal != 0) how += " on signal " + std::to_string(exit->signal);
        else if (exit) how += " with status " + std::to_string(exit->exitCode);
        actor_.endConnection(*this, std::make_exception_ptr(MCPError::connectionEnded(how)));
        child_->stopGroup(actor_.limits_.stopGrace);
    }

    MCPClientActor& actor_;
    std::unique_ptr<ChildProcess> child_;
    int wake_ = -1;
    std::mutex turn_;
    std::condition_variable_any turnFree_;
    bool writing_ = false;  // a line is being written; under turn_
    std::thread reader_;
};

MCPClientActor::MCPClientActor() : MCPClientActor(Limits()) {}

MCPClientActor::MCPClientActor(Limits limits) : limits_(limits) {}

MCPClientActor::~MCPClientActor() { performDisconnect(); }

MCPServerCapabilities MCPClientActor::performConnect(const std::string& command,
                                                     const std::vector<std::string>& arguments, std::stop_token stop) {
    std::shared_ptr<Connection> launched;
    {
        std::lock_guard lifecycle(lifecycle_);
        disconnectHoldingLifecycle();
        if (stop.stop_requested()) throw MCPError::cancelled();
        if (command.empty()) throwErrno(ENOENT, "no MCP server command");
        ProcessOptions options;
        options.executable = std::filesystem::absolute(command);
        options.arguments = arguments;
        options.stopGrace = limits_.stopGrace;
        options.discardStandardError = true;
        launched = std::make_shared<Connection>(*this, ChildProcess::start(options));
        launched->command = command;
        launched->arguments = arguments;
        {
            std::lock_guard lock(mutex_);
            connection_ = launched;
        }
        try {
            launched->startReading();
        } catch (...) {
            disconnectHoldingLifecycle();
            throw;
        }
    }

    const auto answer = request(launched, MCPClientProtocol::initializeMethod, MCPClientProtocol::initializeParams,
                                limits_.initialize, stop);
    if (answer.error) throw MCPError::serverError(answer.error->message);
    const auto declared = MCPClientProtocol::capabilities(answer.result);
    {
        std::lock_guard lock(mutex_);
        if (declared) capabilities_ = *declared;
    }
    write(*launched, MCPClientProtocol::initializedNotification, SteadyClock::now() + limits_.initialize, stop,
          MCPClientProtocol::initializedMethod, limits_.initialize);

    std::lock_guard lock(mutex_);
    // A connect or disconnect from another caller may have taken this server away meanwhile.
    if (connection_ != launched) throw MCPError::notConnected();
    if (launched->ended) std::rethrow_exception(launched->ended);
    connected_ = true;
    return capabilities_;
}

std::string MCPClientActor::performSendMessage(const std::vector<MCPMessage>& messages, std::stop_token stop) {
    const auto params = MCPClientProtocol::samplingParams(messages);
    return MCPClientProtocol::messageText(
        sendRequest(MCPClientProtocol::samplingMethod, params, limits_.sampling, std::move(stop)));
}

std::vector<MCPToolDefinition> MCPClientActor::performListTools(std::stop_token stop) {
    return MCPClientProtocol::tools(
        sendRequest(MCPClientProtocol::listToolsMethod, "{}", limits_.listTools, std::move(stop)));
}

void MCPClientActor::performDisconnect() {
    std::lock_guard lifecycle(lifecycle_);
    disconnectHoldingLifecycle();
}

bool MCPClientActor::isConnected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

bool MCPClientActor::isServing(const std::string& command, const std::vector<std::string>& arguments) const {
    std::lock_guard lock(mutex_);
    return connected_ && connection_ && connection_->command == command && connection_->arguments == arguments;
}

std::int64_t MCPClientActor::nextRequestId() const {
    std::lock_guard lock(mutex_);
    return requestId_;
}

JSONRPCResponse MCPClientActor::sendRequest(std::string_view method, std::string_view paramsJSON,
                                            std::chrono::milliseconds timeLimit, std::stop_token stop) {
    return request(current(), method, paramsJSON, timeLimit, std::move(stop));
}

void MCPClientActor::sendRawString(std::string_view line) {
    const auto connection = current();
    if (!connection) throw MCPError::notConnected();
    write(*connection, line, SteadyClock::now() + limits_.initialize, {}, "notification", limits_.initialize);
}

JSONRPCResponse MCPClientActor::request(const std::shared_ptr<Connection>& connection, std::string_view method,
                                        std::string_view paramsJSON, std::chrono::milliseconds timeLimit,
                                        std::stop_token stop) {
    const auto deadline = SteadyClock::now() + timeLimit;
    auto waiter = std::make_shared<Waiter>();
    auto answer = waiter->get_future();
    std::int64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = requestId_++;
        if (!connection || connection != connection_) throw MCPError::notConnected();
        // A connection that has ended can never answer.
        if (connection->ended) std::rethrow_exception(connection->ended);
        // Stored before the line is written, so that no answer can come before its entry.
        pendingResponses_.emplace(id, waiter);
    }
    // Ends the wait at once; an answer that still comes is dropped.
    const std::stop_callback onStop(stop, [this, id] { fail(id, std::make_exception_ptr(MCPError::cancelled())); });
    try {
        write(*connection, MCPClientProtocol::requestLine(id, method, paramsJSON), deadline, stop, method, timeLimit);
    } catch (...) {
        forget(id);
        throw;
    }
    if (answer.wait_until(deadline) == std::future_status::timeout && forget(id))
        throw MCPError::timedOut(method, timeLimit);
    return answer.get();
}

void MCPClientActor::write(Connection& connection, std::string_view line, SteadyClock::time_point deadline,
                           const std::stop_token& stop, std::string_view method, std::chrono::milliseconds limit) {
    std::string bytes(line);
    bytes += '\n';
    if (!Utf8::isValid(bytes)) throw MCPError::encodingError();
    {
        std::lock_guard lock(mutex_);
        if (connection_.get() != &connection) throw MCPError::notConnected();
        if (connection.ended) std::rethrow_exception(connection.ended);
    }
    bool partly = false;
    Written written = Written::whole;
    try {
        written = connection.writeLine(bytes, deadline, stop, partly);
    } catch (...) {
        endConnection(connection, std::current_exception());
        throw;
    }
    switch (written) {
        case Written::whole:
            return;
        case Written::noTurn:
            if (stop.stop_requested()) throw MCPError::cancelled();
            throw MCPError::timedOut(method, limit);
        case Written::stalled: {
            // A server that stops reading its input may hold half a line; nothing it says
            // can be trusted to answer the right request any more.
            const auto error = MCPError::connectionEnded("the MCP server stopped reading its input");
            endConnection(connection, std::make_exception_ptr(error));
            throw error;
        }
        case Written::stopped:
            // Half a line would glue the next one to it.
            if (partly)
                endConnection(connection, std::make_exception_ptr(
                                              MCPError::connectionEnded("a line to the MCP server was cut off")));
            {
                std::lock_guard lock(mutex_);
                if (connection_.get() != &connection) throw MCPError::notConnected();
            }
            throw MCPError::cancelled();
    }
}

void MCPClientActor::disconnectHoldingLifecycle() {
    std::shared_ptr<Connection> stopping;
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        stopping = std::exchange(connection_, nullptr);
        failAllWaiting(std::make_exception_ptr(MCPError::notConnected()));
    }
    if (stopping) stopping->stop(limits_.stopGrace);
}

std::shared_ptr<MCPClientActor::Connection> MCPClientActor::current() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

bool MCPClientActor::forget(std::int64_t id) {
    std::lock_guard lock(mutex_);
    return pendingResponses_.erase(id) > 0;
}

void MCPClientActor::fail(std::int64_t id, const std::exception_ptr& error) {
    std::lock_guard lock(mutex_);
    const auto found = pendingResponses_.find(id);
    if (found == pendingResponses_.end()) return;
    found->second->set_exception(error);
    pendingResponses_.erase(found);
}

bool MCPClientActor::receive(Connection& connection, std::string_view chunk) {
    std::vector<std::string> replies;
    {
        std::lock_guard lock(mutex_);
        if (connection_.get() != &connection) return true;  // being stopped: drained, dropped
        if (connection.ended) return false;
        auto& buffer = connection.readBuffer;
        // The bytes kept from before hold no line feed: only the new ones are searched.
        std::size_t searchFrom = buffer.size();
        buffer.append(chunk);
        std::size_t lineStart = 0;
        for (auto end = buffer.find('\n', searchFrom); end != std::string::npos; end = buffer.find('\n', searchFrom)) {
            deliverLine(std::string_view(buffer).substr(lineStart, end - lineStart), replies);
            lineStart = searchFrom = end + 1;
        }
        buffer.erase(0, lineStart);
        if (buffer.size() > limits_.lineLimit) {
            buffer = std::string();
            const auto limitMiB = std::to_string(limits_.lineLimit >> 20);
            endHoldingMutex(connection, std::make_exception_ptr(MCPError::connectionEnded(
                                            "the MCP server wrote more than " + limitMiB + " MiB without a line break")));
            return false;
        }
    }
    // Outside the lock: the server may be slow to read, and answers must keep flowing.
    for (const auto& line : replies) reply(connection, line);
    return true;
}

void MCPClientActor::reply(Connection& connection, const std::string& line) {
    try {
        write(connection, line, SteadyClock::now() + limits_.reply, {}, "reply", limits_.reply);
    } catch (const MCPError& error) {
        // A server that waits for an answer that cannot reach it is waited for in vain.
        if (error.kind() == MCPError::Kind::timedOut)
            endConnection(connection, std::make_exception_ptr(
                                          MCPError::connectionEnded("the MCP server stopped reading its input")));
    } catch (const std::system_error&) {
        // The write has ended the connection.
    }
}

void MCPClientActor::deliverLine(std::string_view line, std::vector<std::string>& replies) {
    if (line.empty()) return;
    const auto json = parseLine(line);
    if (!json || !json->is_object()) return;
    if (json->contains("method")) {
        // A request or notification of the server, never an answer, whatever its id. A
        // request is refused, so that the server does not wait for us.
        if (const auto id = json->find("id"); id != json->end() && !id->is_null())
            replies.push_back(MCPClientProtocol::methodNotFound(*id));
        return;
    }
    const auto response = JSONRPCResponse::decode(*json);
    if (!response || !response->id) return;
    const auto found = pendingResponses_.find(*response->id->asInt());
    if (found == pendingResponses_.end()) return;  // nobody waits, or the wait is over
    const auto waiter = found->second;
    pendingResponses_.erase(found);
    waiter->set_value(*response);
}

void MCPClientActor::endConnection(Connection& connection, const std::exception_ptr& error) {
    std::lock_guard lock(mutex_);
    endHoldingMutex(connection, error);
}

void MCPClientActor::endHoldingMutex(Connection& connection, const std::exception_ptr& error) {
    if (connection_.get() != &connection || connection.ended) return;
    connection.ended = error;
    connected_ = false;
    failAllWaiting(error);
}

void MCPClientActor::failAllWaiting(const std::exception_ptr& error) {
    for (auto& [id, waiter] : pendingResponses_) waiter->set_exception(error);
    pendingResponses_.clear();
}

}  // namespace tavlen
