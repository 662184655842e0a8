/*
 * Reads one vault note for the model. The arguments give a note name and an optional length, and
 * the vault path is asked afresh at each call. The client finds the note, then reads it. The text
 * is cut to whole graphemes with a marker and wrapped in a fenced block under its name and found
 * path. An unset vault, a missing note and a client failure each answer a text instead of
 * throwing.
 */
#include "tools/ReadObsidianNoteTool.h"

#include "base/UnicodeText.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "tools/VaultToolTexts.h"

namespace tavlen {

ReadObsidianNoteTool::ReadObsidianNoteTool(ObsidianClient obsidianClient, std::function<std::string()> getVaultPath)
    : definition_{"read_obsidian_note",
                  "Obsidianのノートを読み取ります。ファイル名またはパスを指定して、ノートの内容を取得できます。",
                  ToolSchema::arguments(
                      {{"note_name", ToolSchema::text("ノート名（.md拡張子を含まない）または相対パス")},
                       {"max_length", ToolSchema::number("取得する最大文字数（デフォルト: 10000）")}},
                      std::vector<std::string>{"note_name"})},
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)) {}

std::string ReadObsidianNoteTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto name = arguments.string("note_name");
    // "limit" is not offered but models send it; it wins over "max_length". A negative
    // length cannot cut a text and means the default.
    auto maxLength = arguments.optionalInt("limit");
    if (!maxLength) maxLength = arguments.optionalInt("max_length");
    if (!maxLength || *maxLength < 0) maxLength = defaultMaxLength;

    const auto vault = getVaultPath_();
    // Checked before the lookup, so the client is never asked with an empty vault path.
    if (vault.empty()) return VaultToolTexts::noVaultWarning;
    std::optional<std::string> found;
    std::string text;
    try {
        found = obsidianClient_.findNote(vault, name);
        if (!found) return "ノート '" + name + "' が見つかりませんでした。";
        text = obsidianClient_.readNote(vault, *found);
    } catch (const std::exception& error) {
        return std::string("ノートの読み取りに失敗しました: ") + error.what();
    }
    // A zero length passes the check above, so any non-empty note becomes just the truncation
    // marker.
    const auto length = static_cast<std::uint64_t>(*maxLength);
    if (UnicodeText::hasMoreGraphemesThan(text, length)) {
        text = UnicodeText::prefixGraphemes(text, length) + "\n\n...(内容が長すぎるため" + std::to_string(length) +
               "文字で切り捨てられました)";
    }
    return "## ノート: " + name + "\nパス: " + *found + "\n\n```\n" + text + "\n```";
}

}  // namespace tavlen
