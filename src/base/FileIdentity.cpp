/*
 * Reads a file's device, inode, size and modification time through stat, and reads the realtime
 * clock, both as nanoseconds since the epoch.
 */
#include "base/FileIdentity.h"

#include <sys/stat.h>
#include <time.h>

namespace tavlen {

std::optional<FileIdentity> FileIdentity::of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return of(info);
}

FileIdentity FileIdentity::of(const struct stat& info) {
    // Seconds times a billion plus nanoseconds: 2 s and 500 ns give 2000000500.
    return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::int64_t FileIdentity::clockNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace tavlen
