#pragma once

#include <sys/types.h>

struct stat;

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavlen {

// What tells one version of a file from another without reading it: an atomic write
// replaces the file (a new inode), and a write in place changes its size or time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;

    // The identity of the file `path` names (following a link); none when there is none.
    static std::optional<FileIdentity> of(const std::filesystem::path& path);
    // The identity of the file `info` describes.
    static FileIdentity of(const struct stat& info);
    // The file system's clock now, on the scale of modifiedNanoseconds: tells whether a
    // change made here came before or after a file's last write.
    static std::int64_t clockNanoseconds();
};

}  // namespace tavlen
