#pragma once

#include "base/FileIdentity.h"

#include <filesystem>
#include <string_view>

namespace tavlen {

// The one way files that may exist already are replaced: task files, preferences, notes
// and canvases written back. A write goes through AtomicFile (all or nothing). When the
// file's name is a symbolic link (people keep such files in a synced folder), the file it
// leads to is replaced, in that file's folder, and the link stays. The file keeps its
// mode; a new file gets `newFileMode`. Links are followed as they are at the moment of
// the write; one changed by another program during it is not guarded against.
class ReplacedFile {
public:
    static constexpr auto defaultMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                        std::filesystem::perms::group_read | std::filesystem::perms::others_read;

    // The file a write to `path` replaces: `path` itself unless its last part is a symbolic
    // link, else the end of the links (which may not exist). Throws std::system_error
    // (ELOOP) for links that lead in a circle or too far.
    static std::filesystem::path target(const std::filesystem::path& path);

    // Writes `content` to `path`'s target. Missing folders are created when `createFolders`
    // and `path` is no link; a link leading into a missing folder fails. Throws
    // std::system_error on failure; the old file is then intact. Answers the identity of
    // the file written (AtomicFile::write).
    static FileIdentity write(const std::filesystem::path& path, std::string_view content,
                              std::filesystem::perms newFileMode = defaultMode, bool createFolders = true);

    // Like `write`, but the file is always made owner-only, whatever its mode was: for
    // files that hold secrets (the preferences keep an API key).
    static FileIdentity writeOwnerOnly(const std::filesystem::path& path, std::string_view content,
                                       bool createFolders = true);

    // For a note of the vault `vault`: writes like `write` (creating no folders) only when
    // the file replaced lies inside the vault, and, when `path` is a link, exists. False,
    // with nothing written, otherwise: the caller refuses with its own words.
    static bool writeInside(const std::filesystem::path& vault, const std::filesystem::path& path,
                            std::string_view content, std::filesystem::perms newFileMode = defaultMode);
};

}  // namespace tavlen
