#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>

namespace tavlen {

// The right to change one file: an exclusive `flock` on a lock file beside it (".<name>.lock",
// mode 0600), held from construction to destruction.
//
// Concurrency rule: every read-modify-write of a file that several processes change (the
// task files, the server's session file) holds this lock from the read to the rename of the
// new version, in every process and thread. Each lock opens the lock file anew, so two
// holders in one process exclude each other as two processes do. Plain reads take no lock:
// writes replace the file whole, so a reader sees one version or the other. The kernel lets
// go when the holder ends in any way, SIGKILL included; the lock file itself stays, since
// removing it would let a waiter lock a name nobody else sees anymore. A thread that must
// not wait (the UI's) only tries the lock, and leaves the change to a thread that may.
class FileUpdateLock {
public:
    // Waits for the lock of `file`, creating its folder and lock file when missing. Throws
    // std::system_error when the lock file cannot be opened, is not a regular file, or
    // cannot be locked.
    explicit FileUpdateLock(const std::filesystem::path& file);
    // The lock of `file` when nobody holds it, without waiting; none when someone does.
    // Throws as the constructor.
    static std::optional<FileUpdateLock> tryTake(const std::filesystem::path& file);
    // The lock of `file` once nobody holds it, trying again every few milliseconds until
    // `deadline`; none when someone still holds it then, or once `stop` is requested (no
    // lock is taken after that). For waits that must end, as quitting's and a writer
    // thread's that is stopped. With neither a deadline nor a stop it waits as the
    // constructor. Throws as the constructor.
    static std::optional<FileUpdateLock> tryTakeUntil(const std::filesystem::path& file,
                                                      std::chrono::steady_clock::time_point deadline,
                                                      std::stop_token stop = {});
    ~FileUpdateLock();
    FileUpdateLock(FileUpdateLock&& other) noexcept;
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(FileUpdateLock&& other) noexcept;

    // The lock file of `file`.
    static std::filesystem::path lockFile(const std::filesystem::path& file);

private:
    // The open lock file, not yet locked.
    explicit FileUpdateLock(int fd) : fd_(fd) {}
    static int open(const std::filesystem::path& file);
    // Locks fd_; false when `wait` is off and someone holds it. Closes fd_ and throws on failure.
    bool lock(const std::filesystem::path& file, bool wait);

    int fd_;
};

}  // namespace tavlen
