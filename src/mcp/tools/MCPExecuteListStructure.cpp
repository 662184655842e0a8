#include "mcp/tools/MCPExecuteListStructure.h"

#include "mcp/vault/MCPListDirectory.h"
#include "mcp/tools/MCPText.h"
#include "mcp/tools/MCPToolArguments.h"
#include "mcp/vault/MCPVault.h"

namespace tavlen {
namespace {
constexpr std::int64_t defaultMaxDepth = 2;
}

MCPToolResult MCPExecuteListStructure(const MCPJSONValue::Object& args, const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const MCPToolArguments arguments(args);
    const auto path = arguments.text("path").value_or("");
    // Only the exact text "false" turns files off, not the JSON value false.
    const bool includeFiles = arguments.text("include_files") != "false";
    const auto maxDepth = arguments.wholeNumber("max_depth").value_or(defaultMaxDepth);

    const auto start = MCPVault(vaultPath).locate(path, /*allowVaultItself=*/true);
    std::error_code error;
    if (!start || !std::filesystem::exists(*start, error))
        return MCPToolResult::failure("パス '" + path + "' が見つかりません。");
    std::string text = "## Vault Structure: " + (path.empty() ? std::string("/") : path) + "\n\n";
    mcpListDirectory(*start, "", 0, maxDepth, includeFiles, text);
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
