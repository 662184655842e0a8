#pragma once

#include <filesystem>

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
// removing it would let a waiter lock a name nobody else sees anymore.
class FileUpdateLock {
public:
    // Waits for the lock of `file`, creating its folder and lock file when missing. Throws
    // std::system_error when the lock file cannot be opened, is not a regular file, or
    // cannot be locked.
    explicit FileUpdateLock(const std::filesystem::path& file);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    // The lock file of `file`.
    static std::filesystem::path lockFile(const std::filesystem::path& file);

private:
    int fd_;
};

}  // namespace tavlen
