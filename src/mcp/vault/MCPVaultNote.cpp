/*
 * Reads one note by its exact path inside a vault, with the same size limit the vault tools use.
 * Invalid UTF-8 is repaired rather than refused.
 */
#include "mcp/vault/MCPVaultNote.h"

#include "base/AtomicFile.h"
#include "base/Utf8.h"
#include "base/VaultPath.h"

namespace tavlen {

std::optional<std::string> MCPVaultNote::read(const std::string& vault, std::string_view relativePath) {
    // An unconfigured vault, given as empty text, reads nothing.
    if (vault.empty()) return std::nullopt;
    try {
        const auto path = VaultPath::resolveNoEscape(vault, relativePath);
        if (!path) return std::nullopt;
        const auto content = AtomicFile::read(*path, readLimit);
        if (!content) return std::nullopt;
        return Utf8::makeValid(*content);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavlen
