/*
 * Opens the lock file and takes an exclusive flock on it without waiting; the InstanceLock then
 * owns the descriptor, and closing it in the destructor releases the lock.
 */
#include "base/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavlen {

std::unique_ptr<InstanceLock> InstanceLock::tryTake(const std::filesystem::path& file) {
    // Not following a link put in its place, nor blocking on a FIFO.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
        const int error = errno;
        // A call interrupted by a signal is retried instead of reported.
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return nullptr;
        throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
    }
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace tavlen
