#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tavlen {

// Confines foreign relative paths (from a user, a stored file, an AI model or an MCP client)
// to a vault folder. The foreign text is joined as text and normalised, never handed to
// std::filesystem::path::operator/, which would let an absolute right side replace the vault.
class VaultPath {
public:
    // The normalised absolute path of `relative` inside `vault`, or none when it would leave
    // the vault: an absolute path, ".." above the vault, a NUL byte, or a relative vault.
    // Empty segments and "." are dropped ("a//./b" is "a/b"); the empty text and "." mean
    // the vault itself, which is accepted only when `allowVaultItself`.
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& vault,
                                                        std::string_view relative, bool allowVaultItself = false);

    // The path of `absolute` relative to `vault` ("" for the vault itself) when it lies inside
    // it, else none. A lexical check on normalised paths comparing whole segments, so
    // "/v/notes-old/x.md" is not inside "/v/notes".
    static std::optional<std::string> relativeInside(const std::filesystem::path& vault,
                                                     const std::filesystem::path& absolute);

    // Like resolve, and also none when the part of the result that exists leads outside the
    // vault through a symbolic link, or passes a link that leads nowhere (writing through it
    // would create its target). The vault itself must exist. The check sees the folder as it
    // is now; it guards against links placed in the vault, not against a concurrent attacker.
    static std::optional<std::filesystem::path> resolveNoEscape(const std::filesystem::path& vault,
                                                                std::string_view relative,
                                                                bool allowVaultItself = false);

    // None when `vault` is a folder; else the error that says the vault folder cannot be
    // opened ("cannot open the vault folder /v: No such file or directory"), as when the
    // drive holding it is not mounted. The tools say this rather than that a path leads
    // out of a vault that is not there.
    static std::optional<std::system_error> vaultFolderError(const std::filesystem::path& vault);
};

}  // namespace tavlen
