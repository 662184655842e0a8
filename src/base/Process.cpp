/*
 * Runs a child process to its end while feeding its standard input and collecting its output, all
 * from one poll loop on non-blocking pipes. A stop request or the time limit ends the loop, and a
 * child still running then is stopped as a group and reaped. Output beyond the limit is read and
 * dropped, so the child does not block on a full pipe.
 */
#include "base/Process.h"

#include "base/StopEvent.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace tavlen {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::size_t chunkSize = 64 * 1024;

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// One output stream of the child, kept up to a limit.
struct Capture {
    int fd;
    std::string& text;
    bool& truncated;
    std::size_t limit;
    bool open = true;

    // Reads what is there now; false at end of stream.
    void readAvailable() {
        char buffer[chunkSize];
        // Reads until the pipe is empty (EAGAIN) or closed; other errors close the capture.
        while (open) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN) open = false;
                return;
            }
            if (n == 0) {
                open = false;
                return;
            }
            // Room left under the limit: with a limit of 100, 90 kept and 30 read, 10 are kept and
            // the output is marked truncated.
            const auto room = limit - std::min(limit, text.size());
            const auto kept = std::min(room, static_cast<std::size_t>(n));
            text.append(buffer, kept);
            if (kept < static_cast<std::size_t>(n)) truncated = true;
        }
    }
};

}  // namespace

ProcessResult runProcess(const ProcessOptions& options, std::stop_token stop) {
    ProcessResult result;
    auto child = ChildProcess::start(options);
    const StopEvent stopped(stop);

    std::string_view input = options.standardInput ? std::string_view(*options.standardInput) : std::string_view();
    // Without input the child sees end of file at once.
    if (input.empty()) child->closeStdin();
    Capture output{child->stdoutFd(), result.standardOutput, result.standardOutputTruncated, options.outputLimit};
    Capture error{child->stderrFd(), result.standardError, result.standardErrorTruncated, options.outputLimit};
    // Non-blocking, so that no read or write can hold the loop past a stop or the deadline.
    for (const int fd : {child->stdinFd(), child->stdoutFd(), child->stderrFd()})
        if (fd >= 0) setNonBlocking(fd);

    // A plain time point and a flag: an optional one trips a false "maybe uninitialized" at -O3.
    const bool limited = options.timeLimit.has_value();
    const auto deadline = SteadyClock::now() + options.timeLimit.value_or(std::chrono::milliseconds(0));
    auto millisecondsLeft = [&]() -> int {
        if (!limited) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        // Capped at a minute: with 150 s left the poll waits 60 s, then recomputes; -1 without a
        // limit waits indefinitely.
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
    };
    auto timeIsUp = [&] { return limited && SteadyClock::now() >= deadline; };
    auto mustEnd = [&] { return timeIsUp() || stop.stop_requested(); };

    while ((output.open || error.open || child->stdinFd() >= 0) && !mustEnd()) {
        pollfd fds[4];
        nfds_t count = 0;
        // The stop event's descriptor wakes the poll when a stop is requested.
        fds[count++] = {stopped.fd(), POLLIN, 0};
        if (child->stdinFd() >= 0) fds[count++] = {child->stdinFd(), POLLOUT, 0};
        if (output.open) fds[count++] = {output.fd, POLLIN, 0};
        if (error.open) fds[count++] = {error.fd, POLLIN, 0};
        const int ready = ::poll(fds, count, millisecondsLeft());
        if (ready < 0 && errno != EINTR) break;
        // A timeout or interrupt goes back to the loop condition, which checks the deadline and
        // the stop.
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0 || fds[i].fd == stopped.fd()) continue;
            if (fds[i].fd == output.fd) {
                output.readAvailable();
            } else if (fds[i].fd == error.fd) {
                error.readAvailable();
            } else if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                child->closeStdin();  // the child closed its end and wants no more
            } else {
                // At most one chunk per ready event; the rest is written as the pipe drains.
                const auto n = ::write(child->stdinFd(), input.data(), std::min(input.size(), chunkSize));
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR) input = {};  // EPIPE: the child stopped reading
                if (input.empty()) child->closeStdin();
            }
        }
    }

    std::optional<ProcessExit> exit;
    // With both outputs at end the child is checked without waiting.
    if (!output.open && !error.open) exit = child->tryWait();
    if (!exit && !mustEnd()) {
        // The child closed its output but may still be running.
        const auto patience = limited
                                  ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                                  : std::chrono::hours(24 * 365);
        exit = child->waitFor(patience, stop);
    }
    if (!exit) {
        // A stop request marks the run cancelled; anything else counts as timed out.
        result.timedOut = !stop.stop_requested();
        result.cancelled = stop.stop_requested();
        child->stopGroup(options.stopGrace);
        // Drains what the child wrote before it was stopped; the non-blocking reads return once
        // the pipes are empty.
        output.readAvailable();
        error.readAvailable();
        exit = child->wait();
    }
    // Without an exit status the result keeps its default code and signal.
    if (exit) {
        result.exitCode = exit->exitCode;
        result.signal = exit->signal;
    }
    return result;
}

}  // namespace tavlen
