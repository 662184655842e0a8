/*
 * Answers a request for the Obsidian files changed on one day. It reads the day, the wanted file
 * kinds and whether to include text from the arguments, checks the vault setting, and asks the
 * Obsidian client for that day's files. It then writes them as a Markdown report. The calendar is
 * fetched once per call, so the date is read and every time is shown with the same calendar. A
 * missing vault, a vault that does not exist, or no usable file type is answered with a message
 * string rather than a report.
 */
#include "tools/GetObsidianFilesByDateTool.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "base/UnicodeText.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "vault/ContentCut.h"

#include <filesystem>

namespace tavlen {
namespace {

// Each file's text is shown up to this length.
const ContentCut contentShown{2000, "\n... (省略)"};

// Splits a comma list and trims the spaces around each piece, dropping pieces left empty. The loop
// runs while `at <= size` so that the text after the last comma is still read; `find` gives npos
// there, and `min` clamps it to the end. Example: "md, ,canvas" gives {"md", "canvas"}, and ""
// gives one empty piece, which is dropped, so the result is empty.
std::vector<std::string> pieces(const std::string& list) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at <= list.size()) {
        const auto comma = std::min(list.find(',', at), list.size());
        const auto piece = UnicodeText::trimmed(std::string_view(list).substr(at, comma - at), UnicodeText::Blanks::spaces);
        if (!piece.empty()) result.emplace_back(piece);
        at = comma + 1;
    }
    return result;
}

// Lowercases ASCII letters only, so "MD" and "Canvas" match. Unknown names are skipped and
// duplicates are kept: "md,MD,pdf" gives two markdown entries. An empty result makes execute
// refuse the call.
std::vector<ObsidianFileInfo::FileType> fileTypes(const std::vector<std::string>& names) {
    std::vector<ObsidianFileInfo::FileType> types;
    for (auto name : names) {
        for (auto& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (name == "md" || name == "markdown") types.push_back(ObsidianFileInfo::FileType::markdown);
        if (name == "canvas") types.push_back(ObsidianFileInfo::FileType::canvas);
    }
    return types;
}

}  // namespace

// No argument is required. The schema offers four file_types combinations, but execute accepts any
// comma list, including "markdown".
GetObsidianFilesByDateTool::GetObsidianFilesByDateTool(ObsidianClient obsidianClient,
                                                       std::function<std::string()> getVaultPath,
                                                       std::function<Date()> now,
                                                       std::function<LocalCalendar()> calendar)
    : definition_{"get_obsidian_files_by_date",
                  "指定した日付に更新されたObsidianファイル(.md, .canvas)を取得します。要約機能で使用します。",
                  ToolSchema::arguments(
                      {{"date", ToolSchema::text("日付 (ISO 8601形式: YYYY-MM-DD)。省略時は今日。")},
                       {"file_types", ToolSchema::oneOf("ファイルタイプ (md, canvas)。カンマ区切りで複数指定可",
                                                        {"md", "canvas", "md,canvas", "canvas,md"})},
                       {"include_content", ToolSchema::boolean("ファイル内容を含めるか（デフォルト: true）")}},
                      std::vector<std::string>{})},
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)),
      now_(std::move(now)),
      calendar_(std::move(calendar)) {}

std::string GetObsidianFilesByDateTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto calendar = calendar_();
    // With no date, the current instant from now_ is used.
    const auto day = arguments.optionalDate("date", calendar).value_or(now_());
    // The default asks for both kinds of file.
    const auto names = pieces(arguments.optionalString("file_types").value_or("md,canvas"));
    const bool includeContent = arguments.optionalBool("include_content").value_or(true);

    const auto vault = getVaultPath_();
    // The checks run in this order: vault set, vault exists, then types. So a call with a bad
    // file_types and no vault is told about the vault.
    if (vault.empty()) return "Obsidian vaultが設定されていません。Settingsでvaultを設定してください。";
    std::error_code error;
    // The error_code overload turns a filesystem failure into the not-found message instead of an
    // exception.
    if (!std::filesystem::exists(vault, error)) return "Obsidian vaultが見つかりません: " + vault;
    const auto types = fileTypes(names);
    if (types.empty()) return "有効なファイルタイプを指定してください: md, canvas";

    // A file's text is written below only when the client filled `content`.
    const auto files = obsidianClient_.listFilesByDate(vault, day, types, includeContent);
    if (files.empty()) {
        return "指定した日付（" + DateFormat::format(day, DateFormat::Pattern::day, calendar) +
               "）に更新されたファイルはありませんでした。";
    }
    std::string text = "# Obsidianファイル (" + std::to_string(files.size()) + "件)\n\n";
    for (const auto& file : files) {
        text += "## " + file.relativePath + "\n- タイプ: " +
                (file.fileType == ObsidianFileInfo::FileType::canvas ? "Canvas" : "Markdown") + "\n- 更新時刻: " +
                DateFormat::format(file.modificationDate, DateFormat::Pattern::hourMinute, calendar) + "\n";
        // The text is cut by contentShown, which keeps up to 2000 with its marker appended.
        if (file.content) {
            text += "\n```\n";
            text += contentShown.applied(*file.content) + "\n```\n";
        }
        text += "\n";
    }
    return text;
}

}  // namespace tavlen
