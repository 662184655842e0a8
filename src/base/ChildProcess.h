#pragma once

#include "base/ProcessExit.h"
#include "base/ProcessOptions.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavlen {

// A running child process with pipes to its standard input, output and error. The child
// leads a process group of its own, so a stop reaches everything it started. It inherits
// no descriptors but the three pipes, and starts with default signal handling.
//
// The control members (wait, stopGroup, close) are for one thread at a time; the
// descriptors may be read and written from other threads. SIGPIPE is ignored in this
// process once a child was started, so a write to a child that went away fails with EPIPE.
class ChildProcess {
public:
    // Starts `options.executable` with its arguments, environment and working folder (the
    // other options belong to one-shot runs). Throws std::system_error when it cannot start:
    // EINVAL for a relative path or a NUL byte in an argument or variable, otherwise the
    // error of the start itself (ENOENT, EACCES, ...).
    static std::unique_ptr<ChildProcess> start(const ProcessOptions& options);

    // Closes the pipes; a child still running is stopped (with the options' grace) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }  // also the process group's id
    int stdinFd() const { return stdin_; }  // -1 once closed
    int stdoutFd() const { return stdout_; }
    int stderrFd() const { return stderr_; }  // -1 when the options discard standard error
    // Readable once the child has ended, for a poll that waits on its pipes too; -1 on
    // kernels without process descriptors.
    int exitFd() const { return pidFd_; }
    void closeStdin();  // the child reads end-of-file

    // The exit when the child has ended, without blocking.
    std::optional<ProcessExit> tryWait();
    // Blocks until the child ends. None only when it cannot be waited for (someone else reaped it).
    std::optional<ProcessExit> wait();
    // Blocks at most `timeout`, or until `stop` is requested; none when the child is still running.
    std::optional<ProcessExit> waitFor(std::chrono::milliseconds timeout, std::stop_token stop = {});

    // Sends SIGTERM to the whole process group, gives it `grace` to end, then sends SIGKILL
    // to what is left. Returns once the child itself has been reaped (or cannot be).
    // A child already reaped whose group is empty is left alone: its id is free for the
    // system to give to another process.
    void stopGroup(std::chrono::milliseconds grace);

private:
    ChildProcess() = default;
    std::optional<ProcessExit> reap(bool block);

    pid_t pid_ = -1;
    int pidFd_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::chrono::milliseconds stopGrace_{0};
    std::optional<ProcessExit> exit_;
    bool unwaitable_ = false;
};

}  // namespace tavlen
