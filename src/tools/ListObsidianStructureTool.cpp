#include "tools/ListObsidianStructureTool.h"

#include "base/UnicodeText.h"
#include "base/VaultPath.h"
#include "base/VaultWalk.h"
#include "tools/ToolArguments.h"
#include "tools/ToolSchema.h"
#include "tools/VaultToolTexts.h"

#include <algorithm>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t defaultDepth = 2;

struct Entry {
    std::string name;
    std::string sortKey;  // NFC: canonically equivalent names sort as equal
    bool isFolder;
    fs::path path;
};

// The visible entries of `folder` by name; none when it cannot be read.
std::vector<Entry> entriesOf(const fs::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    if (error) return entries;
    for (const auto& entry : iterator) {
        if (VaultWalk::isHidden(entry.path())) continue;
        // A link is no folder here, so a linked folder is never entered.
        const bool isFolder = entry.is_directory(error) && !entry.is_symlink(error);
        auto name = entry.path().filename().string();
        entries.push_back(Entry{name, UnicodeText::nfc(name), isFolder, entry.path()});
    }
    // UTF-8 bytes sort as the Unicode scalar values they encode.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    return entries;
}

void listFolder(const fs::path& folder, std::int64_t depth, std::int64_t maxDepth, bool includeFiles,
                std::vector<std::string>& lines) {
    if (depth >= maxDepth) return;
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    for (const auto& entry : entriesOf(folder)) {
        if (entry.isFolder) {
            lines.push_back(indent + "📁 " + entry.name + "/");
            listFolder(entry.path, depth + 1, maxDepth, includeFiles, lines);
        } else if (includeFiles && entry.name.ends_with(".md")) {
            lines.push_back(indent + "📄 " + entry.name);
        }
    }
}

}  // namespace

ListObsidianStructureTool::ListObsidianStructureTool(std::function<std::string()> getVaultPath)
    : definition_{"list_obsidian_structure",
                  "Obsidian vaultのフォルダ構造とファイル一覧を取得します。フォルダ選択やファイル検索に使用してください。",
                  ToolSchema::arguments(
                      {{"path", ToolSchema::text("探索するフォルダの相対パス（省略時: vault root）")},
                       {"include_files", ToolSchema::text("ファイルも含めるか（true/false、デフォルト: true）")},
                       {"max_depth", ToolSchema::number("探索の深さ（デフォルト: 2）")}},
                      std::nullopt)},
      getVaultPath_(std::move(getVaultPath)) {}

std::string ListObsidianStructureTool::execute(const std::string& argumentText) const {
    const ToolArguments arguments(argumentText);
    const auto path = arguments.optionalString("path").value_or("");
    const bool includeFiles = arguments.optionalString("include_files") != "false";
    const auto maxDepth = arguments.optionalInt("max_depth").value_or(defaultDepth);

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVaultWarning;
    // Confined to the vault: a path that leaves it is not found, and nothing outside is listed.
    const auto root = VaultPath::resolveNoEscape(vault, path, /*allowVaultItself=*/true);
    std::error_code error;
    if (!root || !fs::exists(*root, error)) return "❌ パス '" + path + "' が見つかりませんでした。";

    std::vector<std::string> lines{"📁 " + (path.empty() ? std::string("/") : path)};
    listFolder(*root, 0, maxDepth, includeFiles, lines);
    if (lines.size() == 1) lines.push_back("  (空のフォルダ)");
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace tavlen
