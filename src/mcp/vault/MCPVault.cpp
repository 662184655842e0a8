/*
 * Wraps the vault folder. The constructor makes the folder absolute and normal once. locate and
 * replace then confine paths to it through VaultPath and ReplacedFile, while read and readText
 * load files within MCPVaultNote's size limit.
 */
#include "mcp/vault/MCPVault.h"

#include "base/AtomicFile.h"
#include "base/ReplacedFile.h"
#include "base/Utf8.h"
#include "base/VaultPath.h"
#include "mcp/vault/MCPVaultNote.h"

#include <cerrno>
#include <system_error>

namespace tavlen {
namespace fs = std::filesystem;

MCPVault::MCPVault(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::absolute(fs::path(path), error);
    // When absolute fails, the path is used as given.
    if (error) folder = fs::path(path);
    // Trailing slashes are then dropped, so "/v/notes/" becomes "/v/notes", but a lone "/" stays.
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    folder_ = fs::path(std::move(text));
}

std::optional<fs::path> MCPVault::locate(std::string_view relative, bool allowVaultItself) const {
    return VaultPath::resolveNoEscape(folder_, relative, allowVaultItself);
}

std::string MCPVault::outsideDescription(std::string_view relative) {
    return "the path \"" + Utf8::makeValid(relative) + "\" leads outside the vault";
}


std::string MCPVault::read(const fs::path& file) {
    auto content = AtomicFile::read(file, MCPVaultNote::readLimit);
    // Every empty result of AtomicFile::read is reported as ENOENT with the full path.
    if (!content) throw std::system_error(ENOENT, std::generic_category(), "cannot open " + file.string());
    return std::move(*content);
}

std::optional<std::string> MCPVault::readText(const fs::path& file) {
    try {
        auto content = read(file);
        // Bytes that are not valid UTF-8 give none here instead of being repaired.
        if (!Utf8::isValid(content)) return std::nullopt;
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::system_error MCPVault::tooLarge(const fs::path& file) {
    return std::system_error(EFBIG, std::generic_category(), "too large to be read back: " + file.string());
}

void MCPVault::replace(const fs::path& file, std::string_view content) const {
    if (content.size() > MCPVaultNote::readLimit) throw tooLarge(file);
    if (!ReplacedFile::writeInside(folder_, file, content)) {
        // The message names the vault-relative path when there is one, else the full path.
        const auto relative = VaultPath::relativeInside(folder_, file).value_or(file.string());
        // A refused write is reported as EACCES with the description of a path that leaves the
        // vault.
        throw std::system_error(EACCES, std::generic_category(), outsideDescription(relative));
    }
}

}  // namespace tavlen
