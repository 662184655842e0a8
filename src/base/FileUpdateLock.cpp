/*
 * Takes an exclusive flock on a hidden lock file beside the guarded file, and holds it through an
 * open descriptor for the object's lifetime. Opening creates the folder and file as needed, and
 * locking checks for a regular file, then blocks or tries once. tryTakeUntil retries every 10 ms
 * until it succeeds, the deadline passes or a stop is requested. Closing the descriptor releases
 * the lock, and a move hands it over.
 */
#include "base/FileUpdateLock.h"

#include "base/FileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

namespace tavlen {
std::filesystem::path FileUpdateLock::lockFile(const std::filesystem::path& file) {
    // For /data/a.db the lock file is /data/.a.db.lock.
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

int FileUpdateLock::open(const std::filesystem::path& file) {
    const auto path = lockFile(file);
    // An empty parent means the current folder, which needs no creating.
    if (!path.parent_path().empty()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) throwFileError("cannot create folder", path.parent_path(), error.value());
    }
    // Not following a link put in its place, nor blocking on a FIFO.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) throwFileError("cannot open", path, errno);
    return fd;
}

bool FileUpdateLock::lock(const std::filesystem::path& file, bool wait) {
    struct stat info {};
    int error = 0;
    if (::fstat(fd_, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else {
        // Retries when a signal interrupts the call; when not waiting, a lock held elsewhere
        // returns false instead of throwing.
        while (::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK && !wait) return false;
            if (errno != EINTR) {
                error = errno;
                break;
            }
        }
    }
    // The descriptor is closed and marked -1 so the destructor does not close it again.
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
        throwFileError("cannot lock", lockFile(file), error);
    }
    return true;
}

FileUpdateLock::FileUpdateLock(const std::filesystem::path& file) : fd_(open(file)) { lock(file, true); }

std::optional<FileUpdateLock> FileUpdateLock::tryTake(const std::filesystem::path& file) {
    // A failed try destroys `taken`, which closes its descriptor.
    FileUpdateLock taken(open(file));
    if (!taken.lock(file, false)) return std::nullopt;
    return taken;
}

std::optional<FileUpdateLock> FileUpdateLock::tryTakeUntil(const std::filesystem::path& file,
                                                           std::chrono::steady_clock::time_point deadline,
                                                           std::stop_token stop) {
    // Nothing can end the wait: no need to look again and again.
    if (deadline == std::chrono::steady_clock::time_point::max() && !stop.stop_possible()) return FileUpdateLock(file);
    constexpr auto again = std::chrono::milliseconds(10);
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        if (auto taken = tryTake(file)) return taken;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        // Sleeps 10 ms, or less near the deadline: with 4 ms left it sleeps 4 ms, then finds the
        // deadline passed.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(again, deadline - now));
    }
}

FileUpdateLock::FileUpdateLock(FileUpdateLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileUpdateLock& FileUpdateLock::operator=(FileUpdateLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileUpdateLock::~FileUpdateLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavlen
