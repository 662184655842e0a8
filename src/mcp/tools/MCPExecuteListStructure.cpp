/*
 * Prints the vault's folder tree below a relative path, where an empty path means the vault's
 * root. Entries are indented two spaces per depth level, folders are marked "dir:" and files
 * "file:".
 */
#include "mcp/tools/MCPExecuteListStructure.h"

#include "mcp/tools/MCPText.h"
#include "mcp/vault/MCPVault.h"
#include "protocol/ToolArguments.h"
#include "vault/VaultListing.h"

namespace tavlen {
namespace {
constexpr std::int64_t defaultMaxDepth = 2;
}

MCPToolResult MCPExecuteListStructure(const JSONValue::Object& args, const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto path = arguments.optionalString("path").value_or("");
    // Only the exact text "false" turns files off, not the JSON value false.
    const bool includeFiles = arguments.optionalString("include_files") != "false";
    // Depth defaults to 2. How zero or negative values are handled is left to VaultListing::list.
    const auto maxDepth = arguments.optionalInt("max_depth").value_or(defaultMaxDepth);

    const auto entries =
        VaultListing::list(MCPVault(vaultPath).folder(), path, maxDepth, includeFiles, VaultListing::serverTree());
    // No entries means the path could not be listed, and it is reported as not found.
    if (!entries) return MCPToolResult::failure("パス '" + path + "' が見つかりません。");
    std::string text = "## Vault Structure: " + (path.empty() ? std::string("/") : path) + "\n\n";
    for (const auto& entry : *entries) {
        // Indentation is two spaces per level; for example, depth 2 gives four spaces.
        text += std::string(static_cast<std::size_t>(entry.depth) * 2, ' ') +
                (entry.isFolder ? "dir: " + entry.name + "/\n" : "file: " + entry.name + "\n");
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
