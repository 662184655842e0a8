#include "mcp/vault/MCPFindCanvas.h"

#include "mcp/vault/MCPVault.h"

namespace tavlen {

std::optional<std::string> mcpFindCanvas(const std::string& vaultPath, const std::string& name) {
    try {
        const MCPVault vault(vaultPath);
        std::string target = name;
        if (!target.ends_with(".canvas")) target += ".canvas";
        const auto file = vault.locate(target);
        if (!file) return std::nullopt;
        std::error_code error;
        if (std::filesystem::is_regular_file(*file, error)) return target;
        return vault.newestNamed(target.substr(target.rfind('/') + 1), ".canvas", /*filesOnly=*/true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavlen
