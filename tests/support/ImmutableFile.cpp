/*
 * Sets and clears the Linux immutable inode flag through the FS_IOC_GETFLAGS and FS_IOC_SETFLAGS
 * ioctls. The constructor keeps the reason for a failure in `whyNot_`. `release`, which the
 * destructor also runs, clears the flag only if this object set it.
 */
#include "support/ImmutableFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavlen::testing {
namespace {

// Sets or clears the flag; an errno on failure, 0 on success.
int setImmutable(const std::filesystem::path& path, bool on) {
    // A read-only descriptor is enough for these ioctls and also opens a folder. O_NONBLOCK keeps
    // the open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        // Read, change, write back: every other inode flag keeps its value.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
    }
    ::close(fd);
    return error;
}

}  // namespace

ImmutableFile::ImmutableFile(std::filesystem::path path) : path_(std::move(path)) {
    if (const int error = setImmutable(path_, true); error != 0) {
        whyNot_ = "cannot make " + path_.string() + " immutable here: " + std::strerror(error);
    } else {
        immutable_ = true;
    }
}

ImmutableFile::~ImmutableFile() { release(); }

void ImmutableFile::release() {
    // When clearing fails, `immutable_` stays true, so a later call tries again.
    if (immutable_ && setImmutable(path_, false) == 0) immutable_ = false;
}

}  // namespace tavlen::testing
