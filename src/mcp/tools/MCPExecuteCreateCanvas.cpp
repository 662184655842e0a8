#include "mcp/tools/MCPExecuteCreateCanvas.h"

#include "base/AtomicFile.h"
#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/vault/MCPCanvasNodeEntry.h"
#include "mcp/tools/MCPToolArguments.h"
#include "mcp/vault/MCPVault.h"

#include <filesystem>

namespace tavlen {
namespace {
constexpr std::int64_t columns = 3;
constexpr std::int64_t columnStep = 450;
constexpr std::int64_t rowStep = 250;

std::string existsText(const std::string& relative) { return "ファイル '" + relative + "' は既に存在します。"; }
}  // namespace

MCPToolResult MCPExecuteCreateCanvas(const MCPJSONValue::Object& args, const std::string& vaultPath,
                                     const std::function<Uuid()>& makeUuid) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const MCPToolArguments arguments(args);
    const auto folder = arguments.text("folder_path");
    if (!folder) return MCPToolResult::missingArgument("folder_path");
    auto fileName = arguments.text("file_name");
    if (!fileName) return MCPToolResult::missingArgument("file_name");
    const auto* entries = arguments.array("nodes");
    if (!entries) return MCPToolResult::missingArgument("nodes");

    if (fileName->ends_with(".canvas")) fileName->resize(fileName->size() - 7);
    const std::string relative = folder->empty() ? *fileName + ".canvas" : *folder + "/" + *fileName + ".canvas";
    const MCPVault vault(vaultPath);
    const auto file = vault.locate(relative);
    if (!file) return MCPToolResult::failure("キャンバス作成に失敗: " + MCPVault::outsideDescription(relative));

    std::error_code error;
    if (!folder->empty()) std::filesystem::create_directories(file->parent_path(), error);
    if (std::filesystem::exists(std::filesystem::symlink_status(*file, error)))
        return MCPToolResult::failure(existsText(relative));

    try {
        auto nodes = MCPCanvasFile::Json::array();
        // Elements that are no object keep their place in the layout.
        for (std::size_t index = 0; index < entries->size(); ++index) {
            const auto position = static_cast<std::int64_t>(index);
            const auto node = MCPCanvasNodeEntry::node((*entries)[index], (position % columns) * columnStep,
                                                       (position / columns) * rowStep, makeUuid);
            if (node) nodes.push_back(MCPCanvasFile::Json(node->toJson()));
        }
        const auto count = nodes.size();
        const MCPCanvasFile::Json document{{"edges", MCPCanvasFile::Json::array()}, {"nodes", std::move(nodes)}};
        // Exclusive: a file that appears after the check above is not replaced either.
        if (!AtomicFile::createExclusive(*file, MCPCanvasFile::serialized(document)))
            return MCPToolResult::failure(existsText(relative));
        return MCPToolResult::answer("キャンバスを作成しました: " + relative + " (" + std::to_string(count) +
                                     "ノード)");
    } catch (const std::exception& failure) {
        return MCPToolResult::failure(std::string("キャンバス作成に失敗: ") + failure.what());
    }
}

}  // namespace tavlen
