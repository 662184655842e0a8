/*
 * Maps each status of a prepared new vault file to the tool result that refuses it, or to none
 * when the file is ready. Only the unopened-vault and outside cases carry the caller's prefix.
 */
#include "mcp/tools/MCPNewFileRefusal.h"

#include "mcp/vault/MCPVault.h"

namespace tavlen {

std::optional<MCPToolResult> mcpNewFileRefusal(const NewVaultFile& file, std::string_view failurePrefix,
                                               const std::string& existsText) {
    switch (file.status()) {
        case NewVaultFile::Status::vaultUnopened:
            return MCPToolResult::failure(std::string(failurePrefix) + file.vaultFailure());
        case NewVaultFile::Status::outside:
            return MCPToolResult::failure(std::string(failurePrefix) +
                                          MCPVault::outsideDescription(file.relativePath()));
        case NewVaultFile::Status::exists:
            return MCPToolResult::failure(existsText);
        case NewVaultFile::Status::emptyName:
            return MCPToolResult::missingArgument("file_name");
        case NewVaultFile::Status::ready:
            // Only a ready file falls through to the none below.
            break;
    }
    return std::nullopt;
}

}  // namespace tavlen
