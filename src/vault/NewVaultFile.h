#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tavlen {

// A new note or canvas of the vault, made by the assistant's and the server's creating
// tools by one rule: the name loses a trailing extension and gets it again, an empty name
// is refused (it would make a hidden ".md" that no listing or finder ever shows; a name of
// blanks is a name), the path ("folder/name", or the name alone) never leaves the vault,
// the file is checked before its content is built and then created whole in one step that
// fails when a file appeared there meanwhile, so nothing is ever replaced. A vault folder
// that cannot be opened (its drive not mounted) is said as such, never as a path that
// leads out of it.
//
// Where the two sides differ, the options say so:
// - `extension`: ".md" for notes, ".canvas" for canvases, compared case-sensitively.
// - `folderFailure`: both make the folder and its missing parents (only the folder
//   given, never one named inside the file name). The assistant throws when that folder
//   lies outside the vault or cannot be made; the server goes on and lets the check of
//   the file's path or the write report it.
class NewVaultFile {
public:
    enum class FolderFailure { thrown, ignored };
    struct Options {
        std::string_view extension;
        FolderFailure folderFailure = FolderFailure::thrown;
    };
    enum class Status { ready, emptyName, vaultUnopened, outside, exists };

    // Checks the name and the path and makes the folder. `vault` must be absolute.
    // Throws std::system_error only for a folder failure with FolderFailure::thrown.
    static NewVaultFile prepare(const std::filesystem::path& vault, const std::string& folder, std::string fileName,
                                const Options& options);

    Status status() const { return status_; }
    // The vault-relative path as the caller's texts show it (the folder as given).
    const std::string& relativePath() const { return relativePath_; }
    // For vaultUnopened: why the vault folder cannot be opened (VaultPath::vaultFolderError).
    const std::string& vaultFailure() const { return vaultFailure_; }

    // For a ready file: writes `content` as the new file, atomically and exclusively;
    // false when something appeared at its place since `prepare`. Throws
    // std::system_error when it cannot be written.
    bool create(std::string_view content) const;

    // The error of a path that leads out of the vault.
    static std::system_error outsideVault(std::string_view relative);

private:
    NewVaultFile(Status status, std::string relativePath, std::filesystem::path file, std::string vaultFailure = {})
        : status_(status),
          relativePath_(std::move(relativePath)),
          file_(std::move(file)),
          vaultFailure_(std::move(vaultFailure)) {}

    Status status_;
    std::string relativePath_;
    std::filesystem::path file_;
    std::string vaultFailure_;
};

}  // namespace tavlen
