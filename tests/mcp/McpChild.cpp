/*
 * Runs `tavlen --mcp` as a child process and speaks JSON-RPC with it, one JSON line per message.
 * `request` writes a message to standard input and reads one line back, `call` wraps a tools/call
 * and returns the text of its first content item, and `finish` closes input and drains both
 * outputs until they end, then waits for the exit. `pending_` holds standard-output bytes read
 * past the last returned line and is shared by `readLine` and `finish`. Standard error is gathered
 * into `stderr_` while waiting for answers, so a stalled server can be reported along with what it
 * printed.
 */
#include "McpChild.h"
#include "McpStall.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace tavlen::testing {
namespace {

// Appends what `fd` has to `out`; false at its end.
bool readInto(int fd, std::string& out) {
    // Does one read per call and retries only on EINTR, so the caller's poll decides when to read
    // again. A count of 0 (end of file) or an error returns false.
    char buffer[65536];
    for (;;) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
}

}  // namespace

McpChild::McpChild(std::vector<std::string> extraArguments, std::optional<std::filesystem::path> workingFolder) {
    ProcessOptions options;
    options.executable = TAVLEN_EXECUTABLE;
    options.arguments = {"--mcp"};
    options.arguments.insert(options.arguments.end(), extraArguments.begin(), extraArguments.end());
    // Gives the server the Berlin zone so its local times agree with the `berlin(...)` dates the
    // tests write and expect.
    options.environment = {{"TZ", "Europe/Berlin"}};
    options.workingFolder = std::move(workingFolder);
    child_ = ChildProcess::start(options);
}

McpChild::~McpChild() = default;

void McpChild::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Keeps writing after partial writes. A failure other than EINTR, or a write of zero
        // bytes, throws.
        const auto written = ::write(child_->stdinFd(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("the server stopped reading");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void McpChild::closeInput() { child_->closeStdin(); }

void McpChild::drainStandardError() {
    if (child_->stderrFd() < 0) return;
    pollfd fd{child_->stderrFd(), POLLIN, 0};
    // A zero timeout only takes what standard error already holds and never blocks.
    while (::poll(&fd, 1, 0) > 0 && readInto(child_->stderrFd(), stderr_)) {
    }
}

std::optional<std::string> McpChild::readLine() {
    for (;;) {
        // Serves a line already buffered before polling again, so several lines from one read come
        // out in turn.
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        pollfd fds[2] = {{child_->stdoutFd(), POLLIN, 0}, {child_->stderrFd(), POLLIN, 0}};
        // Polls both pipes so the child is never left blocked on a full standard-error pipe while
        // this waits for standard output.
        const int ready = ::poll(fds, 2, stallMilliseconds);
        if (ready == 0) {
            ADD_FAILURE() << "no answer from tavlen --mcp; standard error so far:\n" << stderr_;
            return std::nullopt;
        }
        if (ready < 0) continue;
        if (fds[1].revents != 0 && !readInto(child_->stderrFd(), stderr_)) fds[1].fd = -1;
        // End of standard output without a newline gives no line; the partial bytes stay in
        // `pending_`.
        if (fds[0].revents != 0 && !readInto(child_->stdoutFd(), pending_)) return std::nullopt;
    }
}

nlohmann::json McpChild::request(const nlohmann::json& message) {
    write(message.dump() + "\n");
    const auto line = readLine();
    // A null value is not an object, so `call` then records a failure.
    if (!line) return nullptr;
    return nlohmann::json::parse(*line);
}

std::string McpChild::call(const std::string& tool, const nlohmann::json& arguments) {
    // Each call takes the next id, starting from whatever `nextID_` holds.
    const auto answer = request({{"jsonrpc", "2.0"},
                                 {"id", nextID_++},
                                 {"method", "tools/call"},
                                 {"params", {{"name", tool}, {"arguments", arguments}}}});
    if (!answer.is_object() || !answer.contains("result")) {
        ADD_FAILURE() << "not a tool result: " << answer.dump();
        return {};
    }
    return answer["result"]["content"][0]["text"].get<std::string>();
}

std::string McpChild::finish() {
    closeInput();
    // Output already buffered but never returned as a line comes first in the result. The
    // moved-from buffer is cleared so it holds a known empty state.
    std::string rest = std::move(pending_);
    pending_.clear();
    bool stdoutOpen = true;
    bool stderrOpen = true;
    while (stdoutOpen || stderrOpen) {
        // A negative descriptor makes poll skip a pipe that has already ended.
        pollfd fds[2] = {{stdoutOpen ? child_->stdoutFd() : -1, POLLIN, 0},
                         {stderrOpen ? child_->stderrFd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, stallMilliseconds);
        if (ready == 0) {
            ADD_FAILURE() << "tavlen --mcp did not end after its input ended";
            // On a stall the child's group is stopped and `wait` is not called, so `exit_` is left
            // as it was.
            child_->stopGroup(std::chrono::milliseconds(500));
            return rest;
        }
        if (ready < 0) continue;
        if (fds[0].revents != 0) stdoutOpen = readInto(child_->stdoutFd(), rest);
        if (fds[1].revents != 0) stderrOpen = readInto(child_->stderrFd(), stderr_);
    }
    // Reached only once both pipes have ended.
    exit_ = child_->wait();
    return rest;
}

}  // namespace tavlen::testing
