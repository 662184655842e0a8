/*
 * Hands the search to NoteFinder::locate under its note rules, rooted at the folder MCPVault
 * normalized.
 */
#include "mcp/vault/MCPFindNote.h"

#include "mcp/vault/MCPVault.h"
#include "vault/NoteFinder.h"

namespace tavlen {

std::optional<NoteFinder::Found> mcpFindNote(const std::string& vaultPath, const std::string& name) {
    return NoteFinder::locate(MCPVault(vaultPath).folder(), name, NoteFinder::serverNote());
}

}  // namespace tavlen
