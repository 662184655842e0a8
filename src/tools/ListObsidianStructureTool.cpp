/*
 * Lists the folders, and optionally the files, under a path inside the vault, down to a depth,
 * through VaultListing. The entries are written as an indented tree, with the asked path as the
 * root line. A path the listing cannot resolve gives a not-found message. A folder with no entries
 * gets an explicit empty marker.
 */
#include "tools/ListObsidianStructureTool.h"

#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "tools/VaultToolTexts.h"
#include "vault/VaultListing.h"

namespace tavlen {
namespace {

// Used when max_depth is absent.
constexpr std::int64_t defaultDepth = 2;

}  // namespace

// include_files is declared as text, not boolean, and the required list is nullopt.
ListObsidianStructureTool::ListObsidianStructureTool(std::function<std::string()> getVaultPath)
    : definition_{"list_obsidian_structure",
                  "Obsidian vaultのフォルダ構造とファイル一覧を取得します。フォルダ選択やファイル検索に使用してください。",
                  ToolSchema::arguments(
                      {{"path", ToolSchema::text("探索するフォルダの相対パス（省略時: vault root）")},
                       {"include_files", ToolSchema::text("ファイルも含めるか（true/false、デフォルト: true）")},
                       {"max_depth", ToolSchema::number("探索の深さ（デフォルト: 2）")}},
                      std::nullopt)},
      getVaultPath_(std::move(getVaultPath)) {}

std::string ListObsidianStructureTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto path = arguments.optionalString("path").value_or("");
    // Comparing the optional text with "false" means only the exact text "false" hides files. An
    // absent value, "False" or "0" all include them.
    const bool includeFiles = arguments.optionalString("include_files") != "false";
    const auto maxDepth = arguments.optionalInt("max_depth").value_or(defaultDepth);

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVaultWarning;
    // Confined to the vault: a path that leaves it is not found, and nothing outside is listed.
    const auto entries = VaultListing::list(vault, path, maxDepth, includeFiles, VaultListing::assistantTree());
    // An empty listing result means the path could not be resolved.
    if (!entries) return "❌ パス '" + path + "' が見つかりませんでした。";

    std::vector<std::string> lines{"📁 " + (path.empty() ? std::string("/") : path)};
    for (const auto& entry : *entries) {
        // Two spaces per level, one level deeper than the root line. Example: depth 0 gives 2
        // spaces and depth 1 gives 4.
        const std::string indent(static_cast<std::size_t>(entry.depth + 1) * 2, ' ');
        lines.push_back(indent + (entry.isFolder ? "📁 " + entry.name + "/" : "📄 " + entry.name));
    }
    // Only the root line is present, so the folder had no entries to show.
    if (lines.size() == 1) lines.push_back("  (空のフォルダ)");
    std::string text;
    // The lines are joined with newlines and no newline at the end.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace tavlen
