#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"

#include "base/DateFormat.h"
#include "base/UnicodeText.h"
#include "base/VaultWalk.h"
#include "clients/ObsidianFileInfo.h"
#include "mcp/tools/MCPDateRange.h"
#include "mcp/tools/MCPParseDate.h"
#include "mcp/tools/MCPText.h"
#include "mcp/tools/MCPToolArguments.h"
#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/vault/MCPVault.h"

#include <algorithm>
#include <vector>

namespace tavlen {
namespace fs = std::filesystem;

namespace {
constexpr std::size_t contentShown = 2000;

std::optional<std::string> contentOf(const fs::path& file, ObsidianFileInfo::FileType type) {
    if (type == ObsidianFileInfo::FileType::markdown) return MCPVault::readText(file);
    try {
        return MCPCanvasFile::nodeTexts(MCPVault::read(file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string shortened(std::string text) {
    if (UnicodeText::graphemeCount(text) <= contentShown) return text;
    return UnicodeText::prefixGraphemes(text, contentShown) + "\n...(truncated)";
}

}  // namespace

MCPToolResult MCPExecuteGetObsidianFilesByDate(const MCPJSONValue::Object& args, const std::string& vaultPath, Date now,
                                               const LocalCalendar& calendar) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const MCPToolArguments arguments(args);
    const auto dateText = arguments.text("date");
    const auto parsed = dateText ? mcpParseDate(*dateText, calendar) : std::nullopt;
    const Date target = parsed.value_or(now);
    const auto day = MCPDateRange::day(target, calendar);
    const bool includeContent = arguments.boolean("include_content").value_or(true);

    std::vector<ObsidianFileInfo> files;
    const bool walked = MCPVault(vaultPath).walk([&](const fs::directory_entry& entry, const std::string& relative) {
        const auto extension = entry.path().extension();
        if (extension != ".md" && extension != ".canvas") return;
        const auto modified = VaultWalk::modificationDate(entry.path());
        if (!modified || *modified < day.lower || *modified >= day.upper) return;
        const auto type =
            extension == ".md" ? ObsidianFileInfo::FileType::markdown : ObsidianFileInfo::FileType::canvas;
        auto content = includeContent ? contentOf(entry.path(), type) : std::nullopt;
        if (content) content = shortened(std::move(*content));
        files.push_back(ObsidianFileInfo{relative, type, *modified, std::move(content)});
    });
    if (!walked) return MCPToolResult::failure("Vaultの読み取りに失敗しました。");

    const auto dayText = DateFormat::format(target, DateFormat::Pattern::day, calendar);
    if (files.empty()) return MCPToolResult::answer(dayText + " に更新されたファイルはありません。");
    std::stable_sort(files.begin(), files.end(), [](const ObsidianFileInfo& a, const ObsidianFileInfo& b) {
        return a.modificationDate > b.modificationDate;
    });
    std::string text = "## " + dayText + " に更新されたファイル (" + std::to_string(files.size()) + "件)\n\n";
    for (const auto& file : files) {
        text += "### " + file.relativePath +
                "\n更新: " + DateFormat::format(file.modificationDate, DateFormat::Pattern::dayMinute, calendar) + "\n";
        if (file.content) text += "\n" + *file.content + "\n";
        text += "\n";
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
