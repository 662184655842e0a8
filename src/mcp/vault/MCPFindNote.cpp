#include "mcp/vault/MCPFindNote.h"

#include "mcp/vault/MCPVault.h"
#include "vault/NoteFinder.h"

namespace tavlen {

std::optional<std::string> mcpFindNote(const std::string& vaultPath, const std::string& name) {
    return NoteFinder::find(MCPVault(vaultPath).folder(), name, NoteFinder::serverNote());
}

}  // namespace tavlen
