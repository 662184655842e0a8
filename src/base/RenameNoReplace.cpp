/*
 * Renames without replacing; when renameat2 reports EINVAL or ENOSYS, it checks `to` first and
 * then does a plain rename.
 */
#include "base/RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace tavlen {

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    std::error_code error;
    // symlink_status makes a dangling link at `to` count as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace tavlen
