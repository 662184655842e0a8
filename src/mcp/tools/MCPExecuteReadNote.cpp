/*
 * Returns the text of a note found by name, cut to at most max_length graphemes with a truncation
 * marker, under a heading with its relative path.
 */
#include "mcp/tools/MCPExecuteReadNote.h"

#include "base/UnicodeText.h"
#include "mcp/vault/MCPFindNote.h"
#include "mcp/vault/MCPVault.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {
constexpr std::int64_t defaultMaxLength = 10000;
}

MCPToolResult MCPExecuteReadNote(const JSONValue::Object& args, const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto name = arguments.optionalString("note_name");
    if (!name) return MCPToolResult::missingArgument("note_name");
    // A negative length would cut nothing sensible; it reads as no length given.
    auto maxLength = arguments.optionalInt("max_length").value_or(defaultMaxLength);
    if (maxLength < 0) maxLength = defaultMaxLength;

    const auto found = mcpFindNote(vaultPath, *name);
    if (!found) return MCPToolResult::failure("ノート '" + *name + "' が見つかりません。");
    // A match without a file is reported as a read failure, not as "not found".
    auto text = found->file ? MCPVault::readText(*found->file) : std::nullopt;
    if (!text) return MCPToolResult::failure("ファイルの読み取りに失敗しました。");
    const auto limit = static_cast<std::size_t>(maxLength);
    // The cut counts graphemes, so combined characters are never split. With max_length 0, a
    // non-empty note is reduced to the marker alone.
    if (UnicodeText::hasMoreGraphemesThan(*text, limit))
        *text = UnicodeText::prefixGraphemes(*text, limit) + "\n...(truncated)";
    return MCPToolResult::answer("## " + found->relative + "\n\n" + *text);
}

}  // namespace tavlen
