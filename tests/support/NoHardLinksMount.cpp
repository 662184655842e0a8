#include "support/NoHardLinksMount.h"

#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavlen::testing {
namespace {

// Only a guard against a helper that hangs: mounting takes milliseconds.
constexpr int mountWaitMilliseconds = 60'000;

// What the file descriptor carries until its end or until nothing comes for the wait.
std::string readUntilEnd(int fd, int waitMilliseconds) {
    std::string text;
    char buffer[512];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, waitMilliseconds) != 1) return text;
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.ends_with("mounted\n")) return text;
    }
}

bool isMountPoint(const std::filesystem::path& path) {
    struct stat inside {};
    struct stat parent {};
    return ::stat(path.c_str(), &inside) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 &&
           inside.st_dev != parent.st_dev;
}

// Whether the process `pid` is stopped by a signal: its state in /proc is "T".
bool fileSystemServerIsStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command's name, which is in parentheses and may hold any byte.
    const auto end = line.rfind(") ");
    return end != std::string::npos && line.compare(end + 2, 1, "T") == 0;
}

}  // namespace

NoHardLinksMount::NoHardLinksMount() : backing_(folder_ / "backing"), mountPoint_(folder_ / "mount") {
#ifndef TAVLEN_NO_HARD_LINKS_FS
    whyNot_ = "built without FUSE (no fuse3 development files)";
    return;
#else
    std::filesystem::create_directory(backing_);
    std::filesystem::create_directory(mountPoint_);
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot_ = "/dev/fuse cannot be used here";
        return;
    }
    ProcessOptions options;
    options.executable = TAVLEN_NO_HARD_LINKS_FS;
    options.arguments = {backing_.string(), mountPoint_.string()};
    options.stopGrace = std::chrono::seconds(30);
    server_ = ChildProcess::start(options);
    const auto said = readUntilEnd(server_->stdoutFd(), mountWaitMilliseconds);
    if (said.ends_with("mounted\n") && isMountPoint(mountPoint_)) return;
    server_->stopGroup(std::chrono::seconds(5));
    whyNot_ = "FUSE could not mount here: " + readUntilEnd(server_->stderrFd(), 0);
    server_.reset();
#endif
}

NoHardLinksMount::~NoHardLinksMount() {
    if (!server_) return;
    resume();
    // SIGTERM makes the file system unmount itself; what a helper that could not left
    // mounted is detached here (nothing to do, and refused, when it is gone).
    server_->stopGroup(std::chrono::seconds(30));
    ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

void NoHardLinksMount::hold() {
    if (!server_ || held_) return;
    held_ = ::kill(server_->pid(), SIGSTOP) == 0;
    // The signal takes effect on its way: held once the system says the server is stopped.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(mountWaitMilliseconds);
    while (held_ && !fileSystemServerIsStopped(server_->pid()) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void NoHardLinksMount::resume() {
    if (!held_) return;
    ::kill(server_->pid(), SIGCONT);
    held_ = false;
}

}  // namespace tavlen::testing
