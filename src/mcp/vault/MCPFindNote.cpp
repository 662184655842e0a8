#include "mcp/vault/MCPFindNote.h"

#include "mcp/vault/MCPVault.h"

namespace tavlen {

std::optional<std::string> mcpFindNote(const std::string& vaultPath, const std::string& name) {
    try {
        const MCPVault vault(vaultPath);
        std::string target = name;
        if (!target.ends_with(".md")) target += ".md";
        const auto file = vault.locate(target);
        if (!file) return std::nullopt;
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(*file, error))) return target;
        return vault.newestNamed(target.substr(target.rfind('/') + 1), ".md", /*filesOnly=*/false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavlen
