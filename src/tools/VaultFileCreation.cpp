/*
 * Resolves every relative path against the vault through VaultPath::resolveNoEscape before
 * touching the disk. A path that leaves the vault becomes a permission-denied std::system_error.
 * Folders are made with create_directories, and files through AtomicFile::createExclusive.
 */
#include "tools/VaultFileCreation.h"

#include "base/AtomicFile.h"
#include "base/VaultPath.h"

#include <cerrno>
#include <system_error>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

fs::path inside(const fs::path& vault, const std::string& relative, bool allowVaultItself) {
    // Only makeFolder allows the vault itself, so an empty folder means the vault root while a
    // file path can never be the vault.
    if (auto path = VaultPath::resolveNoEscape(vault, relative, allowVaultItself)) return *path;
    throw std::system_error(EACCES, std::generic_category(), "the path leads out of the vault: " + relative);
}

}  // namespace

std::string VaultFileCreation::relativePath(const std::string& folder, const std::string& fileName) {
    return folder.empty() ? fileName : folder + "/" + fileName;
}

void VaultFileCreation::makeFolder(const fs::path& vault, const std::string& folder) {
    const auto path = inside(vault, folder, true);
    std::error_code error;
    fs::create_directories(path, error);
    if (error) throw std::system_error(error, "cannot create the folder " + folder);
}

bool VaultFileCreation::exists(const fs::path& vault, const std::string& relativePath) {
    std::error_code error;
    // symlink_status inspects a link itself, so a dangling link counts as existing; a status error
    // reads as nothing there.
    return fs::exists(fs::symlink_status(inside(vault, relativePath, false), error));
}

VaultFileCreation::Outcome VaultFileCreation::create(const fs::path& vault, const std::string& relativePath,
                                                     const std::string& content) {
    return AtomicFile::createExclusive(inside(vault, relativePath, false), content) ? Outcome::created
                                                                                      : Outcome::exists;
}

}  // namespace tavlen
