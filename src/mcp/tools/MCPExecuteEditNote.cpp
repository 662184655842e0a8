/*
 * Carries out the note-editing tool. It checks the vault and the arguments, finds the note by
 * name, and reads the note's current text when the chosen mode needs it. It then builds the
 * complete new text with the helper that fits the mode and writes it back through
 * MCPVault::replace. Modes that produce the whole text at once go through NoteEdit::wholeNoteText;
 * section, find-and-replace and the remaining mode each have their own helper that works on the
 * old text. Argument, lookup, read, size and write problems come back as failure results.
 */
#include "mcp/tools/MCPExecuteEditNote.h"

#include "mcp/vault/MCPEditSection.h"
#include "mcp/vault/MCPFindNote.h"
#include "mcp/vault/MCPFindReplace.h"
#include "mcp/vault/MCPInsertAt.h"
#include "mcp/vault/MCPVault.h"
#include "mcp/vault/MCPVaultNote.h"
#include "protocol/ToolArguments.h"
#include "vault/NoteEdit.h"

namespace tavlen {
namespace {

// Puts an exception's message behind the same prefix as the unknown-mode error, so size and write
// failures read alike.
MCPToolResult failed(const std::exception& failure) {
    return MCPToolResult::failure(std::string("編集に失敗: ") + failure.what());
}

}  // namespace

MCPToolResult MCPExecuteEditNote(const JSONValue::Object& args, const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto name = arguments.optionalString("note_name");
    if (!name) return MCPToolResult::missingArgument("note_name");
    const auto mode = arguments.optionalString("mode").value_or("replace");
    const auto content = arguments.optionalString("content").value_or("");

    // Only modes offered within a note are accepted; any other name stops here, before the vault
    // is searched.
    const auto editMode = NoteEdit::named(mode, NoteEdit::Offered::withinNote);
    if (!editMode) return MCPToolResult::failure("編集に失敗: 不明な編集モードです: " + mode);
    const std::string notFound = "ノート '" + *name + "' が見つかりません。";
    const auto found = mcpFindNote(vaultPath, *name);
    // A match that has no file counts the same as no match.
    if (!found || !found->file) return MCPToolResult::failure(notFound);
    const auto& file = found->file;
    // A note that is unreadable or not UTF-8 is never rebuilt as if it were empty.
    const auto old = MCPVault::readText(*file);
    // Modes that don't use the old text may continue when reading fails; they get an empty old
    // text through value_or.
    if (NoteEdit::usesOldText(*editMode) && !old) return MCPToolResult::failure("ファイルの読み取りに失敗しました。");

    std::string text;
    std::string modeText = mode;
    // wholeNoteText gives a result only for modes that build the full text from content and old
    // text; for the others it gives nothing, and control falls to the branches below.
    if (const auto whole = NoteEdit::wholeNoteText(*editMode, old.value_or(""), content)) {
        text = *whole;
    } else if (*editMode == NoteEdit::Mode::editSection) {
        const auto section = arguments.optionalNonEmptyString("section");
        if (!section) return MCPToolResult::missingArgument("section");
        // A section edit needs non-empty content, while the whole-note modes accept the empty
        // default.
        if (content.empty()) return MCPToolResult::missingArgument("content");
        text = mcpEditSection(*old, *section, content);
    } else if (*editMode == NoteEdit::Mode::findReplace) {
        const auto find = arguments.optionalNonEmptyString("find");
        if (!find) return MCPToolResult::missingArgument("find");
        const auto replacement = arguments.optionalString("replace").value_or("");
        // The rebuilt text may not grow past the read limit for notes; a result over it fails
        // instead of being written.
        constexpr auto limit = MCPVaultNote::readLimit;
        auto result = arguments.optionalBool("is_regex").value_or(false)
                          ? MCPFindReplace::regex(*old, *find, replacement, limit)
                          : MCPFindReplace::plain(*old, *find, replacement, limit);
        if (result.exceedsLimit) return failed(MCPVault::tooLarge(*file));
        text = std::move(result.text);
        // The reported mode carries the replacement count; for example, 3 replacements give
        // "find_replace, 3件置換".
        modeText = "find_replace, " + std::to_string(result.replacements) + "件置換";
    } else {
        // Any other offered mode goes to mcpInsertAt, which also receives the raw arguments.
        text = mcpInsertAt(*old, content, args);
    }

    try {
        // Only the write is inside the try, so its exceptions become failure results through
        // failed.
        MCPVault(vaultPath).replace(*file, text);
    } catch (const std::exception& failure) {
        return failed(failure);
    }
    return MCPToolResult::answer("ノートを更新しました: " + found->relative + " (mode: " + modeText + ")");
}

}  // namespace tavlen
