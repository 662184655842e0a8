/*
 * Lists the notes and canvases of the vault that were modified on one calendar day, as Markdown.
 * The day comes from the date argument, or from now when the date is missing or unparsable.
 * DayFiles supplies the matching files using the options built below, and each file gets a heading
 * with its modification time and, when asked, its cut content.
 */
#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"

#include "base/DateFormat.h"
#include "mcp/tools/MCPParseDate.h"
#include "mcp/tools/MCPText.h"
#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/vault/MCPVault.h"
#include "mcp/vault/MCPVaultNote.h"
#include "protocol/ToolArguments.h"
#include "vault/DayFiles.h"

namespace tavlen {
namespace {

// Limits the listing to Markdown and canvas files with exact extensions. A canvas contributes its
// card texts as content. Each content is cut with limit 2000 plus the truncation marker, and
// reading stops at the vault read limit.
DayFiles::Options dayFilesOptions(bool includeContent) {
    DayFiles::Options options;
    options.types = {ObsidianFileInfo::FileType::markdown, ObsidianFileInfo::FileType::canvas};
    options.extensions = DayFiles::Extensions::exact;
    options.includeContent = includeContent;
    options.canvasContent = MCPCanvasFile::nodeTexts;
    options.cut = ContentCut{2000, "\n...(truncated)"};
    options.readLimit = MCPVaultNote::readLimit;
    return options;
}

}  // namespace

MCPToolResult MCPExecuteGetObsidianFilesByDate(const JSONValue::Object& args, const std::string& vaultPath, Date now,
                                               const LocalCalendar& calendar) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto dateText = arguments.optionalString("date");
    // A date text that fails to parse falls back to now silently, just like a missing one.
    const auto parsed = dateText ? mcpParseDate(*dateText, calendar) : std::nullopt;
    const Date target = parsed.value_or(now);
    const bool includeContent = arguments.optionalBool("include_content").value_or(true);

    const auto files =
        DayFiles::modifiedOn(MCPVault(vaultPath).folder(), target, calendar, dayFilesOptions(includeContent));
    // No result means the vault could not be read; an empty list is a day with no files.
    if (!files) return MCPToolResult::failure("Vaultの読み取りに失敗しました。");

    const auto dayText = DateFormat::format(target, DateFormat::Pattern::day, calendar);
    if (files->empty()) return MCPToolResult::answer(dayText + " に更新されたファイルはありません。");
    std::string text = "## " + dayText + " に更新されたファイル (" + std::to_string(files->size()) + "件)\n\n";
    for (const auto& file : *files) {
        text += "### " + file.relativePath +
                "\n更新: " + DateFormat::format(file.modificationDate, DateFormat::Pattern::dayMinute, calendar) + "\n";
        // Content is absent when include_content is false, so only the path and time are printed.
        if (file.content) text += "\n" + *file.content + "\n";
        text += "\n";
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
