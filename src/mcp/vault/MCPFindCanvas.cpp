/*
 * Hands the search to NoteFinder::locate under its canvas rules, rooted at the folder MCPVault
 * normalized.
 */
#include "mcp/vault/MCPFindCanvas.h"

#include "mcp/vault/MCPVault.h"
#include "vault/NoteFinder.h"

namespace tavlen {

std::optional<NoteFinder::Found> mcpFindCanvas(const std::string& vaultPath, const std::string& name) {
    return NoteFinder::locate(MCPVault(vaultPath).folder(), name, NoteFinder::serverCanvas());
}

}  // namespace tavlen
