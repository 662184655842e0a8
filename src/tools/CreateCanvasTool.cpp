/*
 * Runs create_canvas: it checks the vault and the requested file through NewVaultFile, then builds
 * one canvas node per card and creates the file from CanvasDocument. The status checks come first.
 * A bad name, an unopened vault, a path outside the vault or an existing file is answered before
 * the nodes argument is looked at. The cards come from a second parse of the raw argument text,
 * each field read leniently by the helpers below. Each node gets a grid slot from its index and a
 * fresh id from makeUuid. Failures are answered as text, except those thrown while the arguments
 * are read or the file is prepared.
 */
#include "tools/CreateCanvasTool.h"

#include "model/JsonText.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "tools/VaultToolTexts.h"
#include "vault/CanvasDocument.h"
#include "vault/NewVaultFile.h"

#include <cmath>

namespace tavlen {
namespace {

constexpr const char* canvasFailed = "キャンバス作成に失敗: ";

// A card's coordinate or size without its fraction; none for what is no number or lies
// beyond the integer range.
std::optional<std::int64_t> whole(const Json& card, const char* key) {
    const auto found = card.find(key);
    // A number sent as a string, such as "100", is not a number here, so the field counts as
    // absent.
    if (found == card.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    constexpr double limit = 9007199254740992.0;  // 2^53: beyond it no JSON reader keeps the integer
    if (!std::isfinite(value) || std::fabs(value) >= limit) return std::nullopt;
    // Truncation goes toward zero: 12.9 gives 12 and -3.7 gives -3. NaN, infinity and 1e300 give
    // none.
    return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<std::string> text(const Json& card, const char* key) {
    const auto found = card.find(key);
    // A field of any other JSON type, such as a number, counts as absent rather than being
    // converted.
    if (found == card.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

CreateCanvasTool::CreateCanvasTool(std::function<std::string()> getVaultPath, std::function<Uuid()> makeUuid)
    : definition_{
          "create_canvas",
          "Obsidianにキャンバスファイル(.canvas)を作成します。テキストノードやファイルリンクノードを配置できます。",
          ToolSchema::arguments(
              {{"folder_path", ToolSchema::text("保存先フォルダの相対パス（例: Projects/tavlen）")},
               {"file_name", ToolSchema::text("ファイル名（.canvas拡張子は自動付与）")},
               {"nodes", ToolSchema::list(
                             "キャンバスに配置するノードの配列",
                             ToolSchema::item(
                                 "ノード定義",
                                 {{"type", ToolSchema::oneOf("ノードタイプ (text, file)", {"text", "file"})},
                                  {"content", ToolSchema::text(
                                                  "テキスト内容（type=text）またはファイルの相対パス（type=file）")},
                                  {"x", ToolSchema::number("X座標（省略時は自動配置）")},
                                  {"y", ToolSchema::number("Y座標（省略時は自動配置）")},
                                  {"width", ToolSchema::number("幅（デフォルト: 400）")},
                                  {"height", ToolSchema::number("高さ（デフォルト: 200）")}},
                                 {"type", "content"}))}},
              std::vector<std::string>{"folder_path", "file_name", "nodes"})},
      getVaultPath_(std::move(getVaultPath)),
      makeUuid_(std::move(makeUuid)) {}

std::string CreateCanvasTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto folder = arguments.string("folder_path");
    const auto fileName = arguments.string("file_name");

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVault;
    const auto file =
        NewVaultFile::prepare(vault, folder, fileName, {".canvas", NewVaultFile::FolderFailure::thrown});
    const auto& relative = file.relativePath();
    // Built once because two paths answer it: the exists status and a creation that finds the file
    // already there.
    const std::string existsText = "ファイル '" + relative + "' は既に存在します。";
    switch (file.status()) {
        case NewVaultFile::Status::emptyName:
            return std::string(canvasFailed) + "ファイル名が空です。";
        case NewVaultFile::Status::vaultUnopened:
            return canvasFailed + file.vaultFailure();
        case NewVaultFile::Status::outside:
            return canvasFailed + std::string(NewVaultFile::outsideVault(relative).what());
        case NewVaultFile::Status::exists:
            return existsText;
        case NewVaultFile::Status::ready:
            break;
    }

    // The cards keep their JSON values as sent; the readers above take only texts and numbers.
    const Json document = JsonText::parse(argumentText);
    const auto cards = document.find("nodes");
    // One card that is not an object rejects the whole list, so no canvas is made from part of it.
    // An empty array passes this check.
    if (cards == document.end() || !cards->is_array() ||
        !std::all_of(cards->begin(), cards->end(), [](const Json& card) { return card.is_object(); })) {
        return "nodes パラメータの解析に失敗しました。";
    }

    std::vector<FullCanvasNode> nodes;
    // The fallback slot depends only on the card's index in the list, not on whether earlier cards
    // set their own position.
    for (std::size_t index = 0; index < cards->size(); ++index) {
        const auto& card = (*cards)[index];
        const CanvasDocument::Card asked{text(card, "type"), text(card, "content"), whole(card, "x"),
                                         whole(card, "y"),   whole(card, "width"),   whole(card, "height")};
        nodes.push_back(CanvasDocument::node(asked, CanvasDocument::gridPosition(index), makeUuid_(),
                                             CanvasDocument::OtherTypes::noContent));
    }
    try {
        // Created whole in one step, never over a file that appeared since the check.
        if (!file.create(CanvasDocument::newFile(nodes))) return existsText;
    } catch (const std::exception& error) {
        return canvasFailed + std::string(error.what());
    }
    // The count is of cards sent, which equals the nodes built, since the loop makes exactly one
    // node per card.
    return "キャンバスを作成しました:\n**パス**: " + relative + "\n**ノード数**: " + std::to_string(cards->size());
}

}  // namespace tavlen
