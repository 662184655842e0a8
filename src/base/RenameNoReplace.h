#pragma once

#include <filesystem>

namespace tavlen {

// Renames `from` to `to` unless something exists at `to`; 0 on success, else the errno
// (EEXIST when `to` exists). Where the file system refuses no-replace renames (EINVAL,
// ENOSYS), it checks first and then renames: another writer could slip in between, which
// such file systems leave no way to rule out.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tavlen
