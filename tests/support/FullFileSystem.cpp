/*
 * Mounts a 256 KiB tmpfs at `folder_/full` so tests can meet a full disk. `fill` writes 4096-byte
 * blocks into one file until the disk reports no space, `makeRoom` deletes that file, and the
 * destructor detaches the mount. Failures are recorded in `whyNot_`, not thrown.
 */
#include "support/FullFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavlen::testing {
namespace {

const char* const fillerName = "filler";

}  // namespace

FullFileSystem::FullFileSystem() : mountPoint_(folder_ / "full") {
    std::filesystem::create_directories(mountPoint_);
    // Mounting needs privileges; without them the reason is kept and the object stays unmounted.
    if (::mount("tavlen-test", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        whyNot_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
        return;
    }
    // Set only on success, so the destructor unmounts only what it mounted itself.
    mountedHere_ = true;
}

bool FullFileSystem::fill() {
    const int fd = ::open((mountPoint_ / fillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        whyNot_ = std::string("cannot fill the tmpfs: ") + std::strerror(errno);
        return false;
    }
    const std::string block(4096, 'x');
    for (;;) {
        // Successful and interrupted writes go on. The loop stops at the first other error.
        if (::write(fd, block.data(), block.size()) >= 0 || errno == EINTR) continue;
        // ENOSPC is the expected end and leaves `whyNot_` as it was.
        if (errno != ENOSPC) whyNot_ = std::string("cannot fill the tmpfs: ") + std::strerror(errno);
        break;
    }
    ::close(fd);
    // Also false when the mount had already failed, since `whyNot_` then holds that reason.
    return whyNot_.empty();
}

FullFileSystem::~FullFileSystem() {
    // Lazily: a watch of a folder inside may still be on its way out.
    if (mountedHere_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

// Deleting the filler frees the space it took.
void FullFileSystem::makeRoom() { std::filesystem::remove(mountPoint_ / fillerName); }

}  // namespace tavlen::testing
