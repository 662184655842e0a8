#pragma once

#include "base/Date.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tavlen {

// The vault folder as the server's vault tools see it. Every name a client sends is
// confined to it: a path that leaves it (absolute, ".." above it, a symbolic link that
// leads out) is located nowhere, and its walks (VaultWalk::confinedEntries) neither enter
// linked folders nor yield links that lead out, so nothing outside the vault is read,
// listed or written.
class MCPVault {
public:
    // The answer of every vault tool when no vault is configured.
    static constexpr const char* notConfigured = "Obsidian Vaultが設定されていません。";

    // `path` as configured; a relative one is taken from the current folder.
    explicit MCPVault(const std::string& path);

    const std::filesystem::path& folder() const { return folder_; }

    // Where `relative` lies inside the vault; none when it would leave it. The empty text
    // and "." name the vault itself only when `allowVaultItself`.
    std::optional<std::filesystem::path> locate(std::string_view relative, bool allowVaultItself = false) const;

    // The result text's description of a name that leaves the vault.
    static std::string outsideDescription(std::string_view relative);


    // The whole file. Throws std::system_error when it is missing, not a regular file,
    // unreadable or larger than the server reads.
    static std::string read(const std::filesystem::path& file);
    // The whole file as UTF-8 text; none when it cannot be read or is not valid UTF-8.
    static std::optional<std::string> readText(const std::filesystem::path& file);
    // Replaces the file of this vault (where a link leads, when it is one, as long as that
    // is inside the vault) atomically, keeping the mode of the file it replaces. Content
    // larger than `read` accepts is refused with `tooLarge`, so that the server never
    // writes a file it cannot read back. Throws std::system_error; the old file is then
    // intact.
    void replace(const std::filesystem::path& file, std::string_view content) const;
    // The error of content for `file` larger than `read` accepts.
    static std::system_error tooLarge(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
};

}  // namespace tavlen
