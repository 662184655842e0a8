#pragma once

#include "base/FileIdentity.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// Whole-file reads and writes. A write never leaves a half-written file behind: the
// content goes to a temporary file in the same folder, is flushed, and replaces the old
// file by a rename. A temporary file left by a process killed during a write is removed
// by a later write into the same folder, once it is older than any write takes.
class AtomicFile {
public:
    static constexpr std::size_t defaultReadLimit = std::size_t{256} << 20;

    // Writes `content` to `path`. Missing parent folders are created when `createFolders`.
    // The file gets `mode`. Throws std::system_error on failure; the old file is then intact.
    // A link at `path` is replaced by the file: callers replacing a file that may exist go
    // through ReplacedFile, which follows links and keeps modes. Answers the identity of the
    // file written, taken before it is in place: a file another program puts there right
    // after it is not taken for it.
    static FileIdentity write(const std::filesystem::path& path, std::string_view content,
                              std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read,
                              bool createFolders = true);

    // How createExclusive puts the written file at its name: link(2) unless a test stands
    // in for a file system that refuses it.
    using LinkFile = int (*)(const char* existing, const char* name);

    // Creates `path` with `content` only when no file exists there (the check and the
    // creation are one step). False when a file was already there; throws on other errors.
    // The file is written under a temporary name and linked into place, so no reader sees
    // it half-written. Where the file system has no hard links (FAT, exFAT, many network and
    // FUSE mounts), it is created in place instead, exclusively, and removed again when the
    // write fails.
    static bool createExclusive(const std::filesystem::path& path, std::string_view content,
                                std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read,
                                LinkFile linkFile = nullptr);

    // The whole content, or none when no file exists. Throws std::system_error when the
    // file exists but cannot be read, is not a regular file, or is larger than `limit`.
    // Never waits: a FIFO or device in the file's place is refused at once.
    static std::optional<std::string> read(const std::filesystem::path& path, std::size_t limit = defaultReadLimit);
};

}  // namespace tavlen
