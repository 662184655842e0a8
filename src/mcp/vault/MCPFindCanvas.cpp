#include "mcp/vault/MCPFindCanvas.h"

#include "mcp/vault/MCPVault.h"
#include "vault/NoteFinder.h"

namespace tavlen {

std::optional<std::string> mcpFindCanvas(const std::string& vaultPath, const std::string& name) {
    return NoteFinder::find(MCPVault(vaultPath).folder(), name, NoteFinder::serverCanvas());
}

}  // namespace tavlen
