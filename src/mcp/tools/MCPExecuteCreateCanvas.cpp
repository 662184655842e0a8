/*
 * Creates a new .canvas file in the vault from the "nodes" argument. It checks the arguments,
 * prepares the target path with NewVaultFile, and lets mcpNewFileRefusal stop the call early. It
 * then turns each element into a node through MCPCanvasNodeEntry, at a grid place taken from its
 * index. Finally it writes the file with create.
 */
#include "mcp/tools/MCPExecuteCreateCanvas.h"

#include "mcp/tools/MCPNewFileRefusal.h"
#include "mcp/vault/MCPCanvasNodeEntry.h"
#include "mcp/vault/MCPVault.h"
#include "protocol/ToolArguments.h"
#include "vault/CanvasDocument.h"
#include "vault/NewVaultFile.h"

namespace tavlen {
namespace {
std::string canvasExistsText(const std::string& relative) { return "ファイル '" + relative + "' は既に存在します。"; }
}  // namespace

MCPToolResult MCPExecuteCreateCanvas(const JSONValue::Object& args, const std::string& vaultPath,
                                     const std::function<Uuid()>& makeUuid) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto folder = arguments.optionalString("folder_path");
    if (!folder) return MCPToolResult::missingArgument("folder_path");
    const auto fileName = arguments.optionalString("file_name");
    if (!fileName) return MCPToolResult::missingArgument("file_name");
    const auto* entries = arguments.optionalArray("nodes");
    if (!entries) return MCPToolResult::missingArgument("nodes");

    const auto canvas = NewVaultFile::prepare(MCPVault(vaultPath).folder(), *folder, *fileName,
                                              {".canvas", NewVaultFile::FolderFailure::ignored});
    const auto& relative = canvas.relativePath();
    // The refusal is checked before any node is built, so a refused call makes no UUIDs.
    if (auto refusal = mcpNewFileRefusal(canvas, "キャンバス作成に失敗: ", canvasExistsText(relative))) return *refusal;

    try {
        std::vector<FullCanvasNode> nodes;
        // Elements that are no object keep their place in the layout.
        for (std::size_t index = 0; index < entries->size(); ++index) {
            // The grid place comes from the element's index in the argument, not from the number
            // of nodes kept so far.
            const auto position = CanvasDocument::gridPosition(index);
            if (auto node = MCPCanvasNodeEntry::node((*entries)[index], position.x, position.y, makeUuid))
                nodes.push_back(std::move(*node));
        }
        // Counts only the elements MCPCanvasNodeEntry turned into nodes, so it can be lower than
        // the number given.
        const auto count = nodes.size();
        // create can still report false after the refusal check passed, as when the file appeared
        // in the meantime; that case gets the same "already exists" text.
        if (!canvas.create(CanvasDocument::newFile(nodes))) return MCPToolResult::failure(canvasExistsText(relative));
        return MCPToolResult::answer("キャンバスを作成しました: " + relative + " (" + std::to_string(count) +
                                     "ノード)");
    } catch (const std::exception& failure) {
        // Exceptions from building the nodes or from writing become a failure with the same prefix
        // used in the refusal.
        return MCPToolResult::failure(std::string("キャンバス作成に失敗: ") + failure.what());
    }
}

}  // namespace tavlen
