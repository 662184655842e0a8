/*
 * Runs edit_obsidian_note: it finds the note by name through the vault client, then reads it,
 * computes the whole new text from the edit mode and writes it back, all under a per-path lock.
 * The mode is checked before any lookup, and only the modes that rewrite the whole note are
 * offered. An unknown mode, a missing vault or a note that is not found is answered as text, with
 * nothing written.
 */
#include "tools/EditObsidianNoteTool.h"

#include "base/VaultPath.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "tools/NotePathLocks.h"
#include "tools/VaultToolTexts.h"
#include "vault/NoteEdit.h"

namespace tavlen {
namespace {

constexpr const char* editFailed = "編集に失敗しました: ";

}  // namespace

EditObsidianNoteTool::EditObsidianNoteTool(ObsidianClient obsidianClient, std::function<std::string()> getVaultPath)
    : definition_{"edit_obsidian_note",
                  "既存のObsidianノートを編集します。全体置換(replace)、末尾追記(append)、先頭挿入(prepend)が可能です。",
                  ToolSchema::arguments(
                      {{"note_name", ToolSchema::text("ノート名またはパス（.md拡張子は省略可）")},
                       {"content", ToolSchema::text("書き込む内容")},
                       {"mode", ToolSchema::oneOf("編集モード (replace: 全体置換, append: 末尾追記, prepend: "
                                                  "先頭挿入)。デフォルト: replace",
                                                  {"replace", "append", "prepend"})}},
                      std::vector<std::string>{"note_name", "content"})},
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)) {}

std::string EditObsidianNoteTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto name = arguments.string("note_name");
    const auto content = arguments.string("content");
    // An absent mode means replace.
    const auto mode = arguments.optionalString("mode").value_or("replace");

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVault;
    const auto editMode = NoteEdit::named(mode, NoteEdit::Offered::wholeNote);
    if (!editMode) return std::string(editFailed) + "不明な編集モードです: " + mode;
    const auto found = obsidianClient_.findNote(vault, name);
    if (!found) return "ノート '" + name + "' が見つかりません。";

    const auto file = VaultPath::resolve(vault, *found);
    // The lock key is the resolved file path when resolution succeeds, else the name as found. The
    // guard lives until execute returns, so the read and the write of one edit cannot interleave
    // with another edit under the same key.
    const auto held = NotePathLocks::lock(file ? file->string() : *found);
    try {
        // Read even to replace: a note that is not UTF-8 text is never written over.
        const auto existing = obsidianClient_.readNote(vault, *found);
        obsidianClient_.writeNote(vault, *found, *NoteEdit::wholeNoteText(*editMode, existing, content));
    } catch (const std::exception& error) {
        // Read and write failures both become the answer. A failed read ends the edit before
        // anything is written.
        return editFailed + std::string(error.what());
    }
    return "ノートを更新しました:\n**パス**: " + *found + "\n**モード**: " + mode;
}

}  // namespace tavlen
