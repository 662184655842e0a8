#pragma once

#include <filesystem>
#include <memory>

namespace tavlen {

// The mark of the one running application over a data folder: an exclusive `flock` on a
// lock file, held for the life of the process. The kernel releases it when the process
// ends in any way, a crash or SIGKILL included, so a file left behind never blocks a
// later start. The descriptor is closed on exec: child processes do not inherit the lock.
class InstanceLock {
public:
    // Takes the lock without waiting, creating the lock file (mode 0600) when missing.
    // Null when another open of the file holds it, in this process or another. Throws
    // std::system_error when the file cannot be opened or locked for any other reason.
    static std::unique_ptr<InstanceLock> tryTake(const std::filesystem::path& file);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tavlen
