/*
 * Starts a child process with posix_spawn and tracks it until it is reaped. start checks the
 * options, builds argv and the environment, wires three pipes onto the child's standard
 * descriptors, and makes the child lead a new process group with default signal handling; the
 * handle keeps the parent's ends of the pipes. reap is the one caller of waitpid and records
 * either the exit or that the child cannot be waited for. tryWait, wait and waitFor all go through
 * reap, and stopGroup and the destructor read its recorded state to decide whether the group still
 * needs signals.
 */
#include "base/ChildProcess.h"

#include "base/CloseIfOpen.h"
#include "base/StopEvent.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The process's own environment, which environmentFor takes as the base that the options'
// variables override.
extern char** environ;

namespace tavlen {
namespace {

using SteadyClock = std::chrono::steady_clock;

// posix_spawn functions return their error code instead of setting errno, so callers pass
// whichever code they have.
[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Both ends of a pipe, closed unless taken.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // O_CLOEXEC keeps both ends out of children that other threads start at the same time;
        // dup2 in the file actions makes copies without the flag, so this child still gets its own
        // ends.
        if (::pipe2(fds, O_CLOEXEC) != 0) fail(errno, "cannot create a pipe");
        read = fds[0];
        write = fds[1];
    }
    // start takes the ends it keeps by exchanging them with -1, so this closes only the child's
    // ends, after posix_spawn has duplicated them.
    ~Pipe() {
        closeIfOpen(read);
        closeIfOpen(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// Owns the file actions so that they are destroyed on every path, including the throws from check.
class SpawnActions {
public:
    SpawnActions() {
        if (const int error = ::posix_spawn_file_actions_init(&actions_)) fail(error, "cannot prepare a child");
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }
    void check(int error) {
        if (error) fail(error, "cannot prepare a child");
    }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() {
        if (const int error = ::posix_spawnattr_init(&attributes_)) fail(error, "cannot prepare a child");
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// Done once per process, not once per start; after it a write to a closed pipe returns EPIPE
// instead of ending this process.
void ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Copies the inherited environment without the entries whose names the options set, then appends
// the options' variables. Example: inherited PATH=/bin and HOME=/h with options {PATH: /x} give
// HOME=/h, PATH=/x. An inherited entry without '=' uses its whole text as its name.
std::vector<std::string> environmentFor(const ProcessOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        if (options.environment.find(std::string(name)) == options.environment.end()) entries.emplace_back(text);
    }
    for (const auto& [name, value] : options.environment) {
        // A name holding '=' would split at the wrong place in the child, and a NUL would cut the
        // C string short.
        if (name.empty() || name.find('=') != std::string::npos || hasNul(name) || hasNul(value))
            fail(EINVAL, "invalid environment variable for " + options.executable.string());
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into `texts`, which must outlive the result and stay unchanged; the closing
// null ends the list for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by a signal reports code -1 and that signal; any other ending reports its exit
// code and signal 0.
ProcessExit exitFrom(int status) {
    if (WIFSIGNALED(status)) return ProcessExit{-1, WTERMSIG(status)};
    return ProcessExit{WEXITSTATUS(status), 0};
}

// True once nothing of the group is left but zombies: those have ended and wait only for
// their parent (for an orphan, whoever adopted it, which may take its time) to reap them.
bool groupIsGone(pid_t group) {
    // Signal 0 only tests whether any process of the group exists. When some do, /proc is scanned
    // so that members that are only zombies do not count.
    if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::error_code error;
    std::filesystem::directory_iterator entry("/proc", error);
    // An unreadable /proc answers not gone, so stopGroup waits out its grace and then sends
    // SIGKILL.
    if (error) return false;
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const auto name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        // "pid (name) state parent group ...": the name may hold anything, even ") ".
        if (!std::getline(stat, line) || line.rfind(") ") == std::string::npos) continue;
        // Parsing after the last ") " keeps a name that holds ") " from shifting the fields.
        // Example: "7 (a) b) S 1 42 ..." gives state S, parent 1, group 42.
        std::istringstream fields(line.substr(line.rfind(") ") + 2));
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (!(fields >> state >> parent >> processGroup)) continue;
        // Z is a zombie and X a dead task; a member in any other state means the group still runs.
        if (processGroup == group && state != 'Z' && state != 'X') return false;
    }
    return !error;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const ProcessOptions& options) {
    const auto& executable = options.executable;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so only an absolute path names one
    // file for certain.
    if (!executable.is_absolute()) fail(EINVAL, "not an absolute path: " + executable.string());
    if (hasNul(executable.native())) fail(EINVAL, "invalid executable path");
    for (const auto& argument : options.arguments)
        if (hasNul(argument)) fail(EINVAL, "NUL byte in an argument for " + executable.string());
    if (options.workingFolder && hasNul(options.workingFolder->native()))
        fail(EINVAL, "invalid working folder for " + executable.string());

    // argv[0] is the executable's path, followed by the options' arguments.
    std::vector<std::string> arguments;
    arguments.reserve(options.arguments.size() + 1);
    arguments.push_back(executable.string());
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    auto argv = pointersTo(arguments);
    auto environment = environmentFor(options);
    auto envp = pointersTo(environment);

    // Before the first child starts, so that no write to any child's pipe can end this process.
    ignoreSigpipe();
    Pipe input, output;
    std::optional<Pipe> error;
    if (!options.discardStandardError) error.emplace();

    SpawnActions actions;
    // The parent's copies of these child ends are closed when the Pipes leave scope, so each side
    // sees end-of-file once the other closes.
    actions.check(::posix_spawn_file_actions_adddup2(actions.get(), input.read, STDIN_FILENO));
    actions.check(::posix_spawn_file_actions_adddup2(actions.get(), output.write, STDOUT_FILENO));
    if (error)
        actions.check(::posix_spawn_file_actions_adddup2(actions.get(), error->write, STDERR_FILENO));
    else
        actions.check(::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0));
    if (options.workingFolder)
        actions.check(::posix_spawn_file_actions_addchdir_np(actions.get(), options.workingFolder->c_str()));
    // Descriptors opened elsewhere without O_CLOEXEC must not leak into the child either.
    actions.check(::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1));

    SpawnAttributes attributes;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    // Ignored signals survive exec; the child gets the defaults back (SIGPIPE above all,
    // which this process ignores).
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP,
                             SIGTTIN, SIGTTOU, SIGXFSZ})
        sigaddset(&defaults, signal);
    // SETPGROUP with group 0 makes the child lead a new group whose id is its pid, which stopGroup
    // signals as -pid. SETSIGMASK with the empty set unblocks every signal in the child, and
    // SETSIGDEF resets the listed ones.
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // The braced list runs all four calls before any code is checked; the first nonzero one is
    // thrown.
    for (const int failure : {::posix_spawnattr_setflags(attributes.get(), flags),
                              ::posix_spawnattr_setpgroup(attributes.get(), 0),
                              ::posix_spawnattr_setsigmask(attributes.get(), &noSignals),
                              ::posix_spawnattr_setsigdefault(attributes.get(), &defaults)})
        if (failure) fail(failure, "cannot prepare a child");

    // Made before the start, so that nothing can fail between the start and the handle.
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    pid_t pid = -1;
    // On failure no child exists, and the destructors release the pipes, actions and attributes.
    if (const int failure =
            ::posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), envp.data()))
        fail(failure, "cannot start " + executable.string());
    child->pid_ = pid;
    // The pid descriptor turns readable when the child ends; waitFor polls it.
    child->pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // -1 on kernels without it
    child->stopGrace_ = options.stopGrace;
    // Exchanging with -1 hands the parent's ends to the handle, so the Pipe destructors leave them
    // open.
    child->stdin_ = std::exchange(input.write, -1);
    child->stdout_ = std::exchange(output.read, -1);
    if (error) child->stderr_ = std::exchange(error->read, -1);
    return child;
}

// The pipes are closed before the stop, so during the grace the child sees end-of-file on standard
// input and gets EPIPE on its writes.
ChildProcess::~ChildProcess() {
    closeIfOpen(stdin_);
    closeIfOpen(stdout_);
    closeIfOpen(stderr_);
    if (pid_ > 0 && !exit_ && !unwaitable_) stopGroup(stopGrace_);
    // Closed last, because stopGroup's waitFor polls it.
    closeIfOpen(pidFd_);
}

void ChildProcess::closeStdin() { closeIfOpen(stdin_); }

// Once an exit or unwaitable_ is recorded, it is returned without another waitpid, which could
// reach a new process that was given the freed id. done is 0 only with WNOHANG while the child
// runs.
std::optional<ProcessExit> ChildProcess::reap(bool block) {
    if (exit_ || unwaitable_ || pid_ <= 0) return exit_;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        if (done == pid_) {
            exit_ = exitFrom(status);
            break;
        }
        if (done == 0) break;
        if (errno == EINTR) continue;
        unwaitable_ = true;  // ECHILD: reaped elsewhere, or SIGCHLD is ignored
        break;
    }
    return exit_;
}

std::optional<ProcessExit> ChildProcess::tryWait() { return reap(false); }

std::optional<ProcessExit> ChildProcess::wait() { return reap(true); }

// Reaps without blocking, then polls the pid descriptor and the stop's descriptor together for at
// most a minute. Without a pid descriptor it sleeps in steps of at most 10 ms. After each wake it
// checks again from the top.
std::optional<ProcessExit> ChildProcess::waitFor(std::chrono::milliseconds timeout, std::stop_token stop) {
    const auto deadline = SteadyClock::now() + timeout;
    // When no stop can be requested there is no descriptor for it, and poll skips the -1 entry.
    std::optional<StopEvent> stopped;
    if (stop.stop_possible()) stopped.emplace(stop);
    for (;;) {
        // Also returns when the child cannot be waited for, so the loop does not spin until the
        // deadline.
        if (auto done = reap(false); done || unwaitable_) return done;
        if (stop.stop_requested()) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return std::nullopt;
        if (pidFd_ >= 0) {
            pollfd fds[2] = {{pidFd_, POLLIN, 0}, {stopped ? stopped->fd() : -1, POLLIN, 0}};
            ::poll(fds, 2, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
}

void ChildProcess::stopGroup(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;  // kill(-pid) with no pid would reach far more than our child
    if (exit_ && groupIsGone(pid_)) return;
    // One deadline covers both the leader's wait and the rest of the group, so the others get only
    // what the leader left of the grace.
    const auto deadline = SteadyClock::now() + grace;
    ::kill(-pid_, SIGTERM);
    waitFor(grace);
    // The leader may be gone while others of its group still wind down; they share the grace.
    while (!groupIsGone(pid_) && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // SIGKILL goes only to a group that still has running members after the grace.
    if (!groupIsGone(pid_)) ::kill(-pid_, SIGKILL);
    // Returns at once when reap has already recorded the exit or found the child unwaitable.
    wait();
}

}  // namespace tavlen
