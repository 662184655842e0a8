#include "base/FileUpdateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavlen {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

}  // namespace

std::filesystem::path FileUpdateLock::lockFile(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

FileUpdateLock::FileUpdateLock(const std::filesystem::path& file) {
    const auto path = lockFile(file);
    if (!path.parent_path().empty()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) fail("cannot create folder", path.parent_path(), error.value());
    }
    // Not following a link put in its place, nor blocking on a FIFO.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) fail("cannot open", path, errno);
    struct stat info {};
    int error = 0;
    if (::fstat(fd_, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else {
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
                break;
            }
        }
    }
    if (error != 0) {
        ::close(fd_);
        fail("cannot lock", path, error);
    }
}

FileUpdateLock::~FileUpdateLock() { ::close(fd_); }

}  // namespace tavlen
