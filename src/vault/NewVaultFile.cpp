/*
 * Prepares and creates a new vault file. `prepare` rebuilds the name, checks the vault and both
 * paths, makes the folder, and records the outcome as a status. `create` writes only for a ready
 * status, so callers run `prepare` first and check `status()` before building the content.
 */
#include "vault/NewVaultFile.h"

#include "base/AtomicFile.h"
#include "base/VaultPath.h"

#include <cerrno>

namespace tavlen {
namespace fs = std::filesystem;

std::system_error NewVaultFile::outsideVault(std::string_view relative) {
    return std::system_error(EACCES, std::generic_category(),
                             "the path leads out of the vault: " + std::string(relative));
}

NewVaultFile NewVaultFile::prepare(const fs::path& vault, const std::string& folder, std::string fileName,
                                   const Options& options) {
    // Worked examples: "Plan.md" becomes "Plan" and then "Plan.md" again, and "Plan" gets ".md". A
    // bare ".md" becomes empty and is refused.
    if (fileName.ends_with(options.extension)) fileName.resize(fileName.size() - options.extension.size());
    if (fileName.empty()) return NewVaultFile(Status::emptyName, "", {});
    fileName += options.extension;
    auto relative = folder.empty() ? fileName : folder + "/" + fileName;
    if (const auto failure = VaultPath::vaultFolderError(vault)) {
        return NewVaultFile(Status::vaultUnopened, std::move(relative), {}, failure->what());
    }
    const bool thrown = options.folderFailure == FolderFailure::thrown;

    std::optional<fs::path> folderPath;
    if (!folder.empty()) {
        folderPath = VaultPath::resolveNoEscape(vault, folder, true);
        // Under `ignored`, an escaping folder leaves `folderPath` unset, so no folder is made, and
        // the file's own check below returns outside.
        if (!folderPath && thrown) throw outsideVault(folder);
    }
    // Confined before any folder is made, so a refused path leaves nothing behind.
    auto file = VaultPath::resolveNoEscape(vault, relative);
    if (!file) return NewVaultFile(Status::outside, std::move(relative), {});
    if (folderPath) {
        std::error_code error;
        fs::create_directories(*folderPath, error);
        if (error && thrown) throw std::system_error(error, "cannot create the folder " + folder);
    }
    std::error_code error;
    // `symlink_status` sees a link itself, so even a dangling link makes the place taken. A failed
    // status read leaves `taken` false.
    const bool taken = fs::exists(fs::symlink_status(*file, error));
    return NewVaultFile(taken ? Status::exists : Status::ready, std::move(relative), std::move(*file));
}

bool NewVaultFile::create(std::string_view content) const {
    if (status_ != Status::ready) return false;
    return AtomicFile::createExclusive(file_, content);
}

}  // namespace tavlen
