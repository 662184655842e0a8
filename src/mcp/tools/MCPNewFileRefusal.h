#pragma once

#include "mcp/tools/MCPToolResult.h"
#include "vault/NewVaultFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The server's answer when a new note or canvas cannot be made as prepared: the vault
// folder cannot be opened or the path leaves the vault (`failurePrefix` and why), a file is
// there (`existsText`) or the name is empty. None when the file is ready to be created.
std::optional<MCPToolResult> mcpNewFileRefusal(const NewVaultFile& file, std::string_view failurePrefix,
                                               const std::string& existsText);

}  // namespace tavlen
