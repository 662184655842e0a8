/*
 * Resolves a path's chain of symbolic links to the file really replaced, then hands it to
 * AtomicFile::write. The mode comes from an existing regular file, or else from the caller.
 * writeInside also confines the resolved file to the vault by comparing canonical paths.
 */
#include "base/ReplacedFile.h"

#include "base/AtomicFile.h"
#include "base/VaultPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int linksFollowed = 40;

fs::perms modeFor(const fs::path& file, fs::perms newFileMode) {
    struct stat info {};
    // Only the permission bits of an existing regular file are kept; a missing file, a folder or
    // any other type gets newFileMode.
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return fs::perms(info.st_mode & 07777);
    return newFileMode;
}

bool isLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

fs::path ReplacedFile::target(const fs::path& path) {
    fs::path current = path;
    for (int followed = 0; followed <= linksFollowed; ++followed) {
        if (!isLink(current)) return current;
        std::error_code error;
        const auto leadsTo = fs::read_symlink(current, error);
        if (error) throw std::system_error(error, "cannot read the link " + current.string());
        // Each pass follows one link; a relative target is joined to the link's own folder, as the
        // system resolves it.
        current = leadsTo.is_absolute() ? leadsTo : current.parent_path() / leadsTo;
    }
    throw std::system_error(ELOOP, std::generic_category(), "too many links to follow from " + path.string());
}

FileIdentity ReplacedFile::write(const fs::path& path, std::string_view content, fs::perms newFileMode,
                                 bool createFolders) {
    const auto file = target(path);
    // Folders are created only when no link was followed, so a link into a missing folder fails
    // instead of building folders.
    return AtomicFile::write(file, content, modeFor(file, newFileMode), createFolders && file == path);
}

FileIdentity ReplacedFile::writeOwnerOnly(const fs::path& path, std::string_view content, bool createFolders) {
    const auto file = target(path);
    return AtomicFile::write(file, content, fs::perms::owner_read | fs::perms::owner_write,
                             createFolders && file == path);
}

bool ReplacedFile::writeInside(const fs::path& vault, const fs::path& path, std::string_view content,
                               fs::perms newFileMode) {
    const auto file = target(path);
    std::error_code error;
    // A followed link must lead to something that exists.
    if (file != path && !fs::exists(fs::symlink_status(file, error))) return false;
    // Compared where both really are: the vault itself may be reached through a link.
    const auto realVault = fs::canonical(vault, error);
    const auto realFolder = error ? fs::path() : fs::canonical(file.parent_path(), error);
    // If either canonical path fails, containment goes unchecked and the write decides; an empty
    // relative path means the file is the vault itself.
    if (!error) {
        const auto inside = VaultPath::relativeInside(realVault, realFolder / file.filename());
        if (!inside || inside->empty()) return false;
    }
    // A folder that cannot be found is left to the write, which says why it fails.
    AtomicFile::write(file, content, modeFor(file, newFileMode), /*createFolders=*/false);
    return true;
}

}  // namespace tavlen
