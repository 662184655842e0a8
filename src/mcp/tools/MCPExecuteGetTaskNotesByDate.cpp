/*
 * Shows the tasks that TasksOfDay selects for one day, with their notes and, when a vault is set,
 * the text of each task's linked note. The day comes from the date argument or from now, and all
 * three include flags default to true. Storage read errors become failure results, and an
 * unreadable linked note is simply left out.
 */
#include "mcp/tools/MCPExecuteGetTaskNotesByDate.h"

#include "base/DateFormat.h"
#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPDateRange.h"
#include "mcp/tools/MCPParseDate.h"
#include "mcp/tools/MCPText.h"
#include "mcp/vault/MCPVaultNote.h"
#include "model/TaskTerms.h"
#include "model/TasksOfDay.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {
// Task notes are shortened to this length, and linked note text to noteShown.
constexpr std::size_t notesShown = 500;
constexpr std::size_t noteShown = 1000;
}  // namespace

MCPToolResult MCPExecuteGetTaskNotesByDate(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                           const std::optional<std::string>& vaultPath, Date now,
                                           const LocalCalendar& calendar) {
    const ToolArguments arguments(args);
    const auto dateText = arguments.optionalString("date");
    const auto parsed = dateText ? mcpParseDate(*dateText, calendar) : std::nullopt;
    const Date target = parsed.value_or(now);
    const auto day = MCPDateRange::day(target, calendar);
    const bool includeCompleted = arguments.optionalBool("include_completed").value_or(true);
    const bool includeInProgress = arguments.optionalBool("include_in_progress").value_or(true);
    const bool includeNoteContent = arguments.optionalBool("include_obsidian_content").value_or(true);
    // A vault given as an empty path counts as none, so linked note text is skipped rather than
    // the tool failing.
    const bool hasVault = vaultPath && !vaultPath->empty();

    std::vector<TavlenTask> tasks;
    try {
        tasks = storage.loadTasks();
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }
    TasksOfDay::Options selection;
    selection.completed = includeCompleted;
    selection.inProgress = includeInProgress;
    selection.dayBy = TasksOfDay::DayBy::status;
    selection.linkedEveryDay = true;
    // kept points into tasks, so tasks must stay alive and unchanged while the loop below runs.
    const auto kept = TasksOfDay::selected(tasks, day.lower, day.upper, selection);

    const auto dayText = DateFormat::format(target, DateFormat::Pattern::day, calendar);
    if (kept.empty()) return MCPToolResult::answer(dayText + " に該当するタスクがありません。");
    std::string text = "## " + dayText + " のタスクメモ (" + std::to_string(kept.size()) + "件)\n\n";
    for (const auto* task : kept) {
        text += "### " + task->title + " (" + std::string(TaskTerms::statusLabel(task->status)) + ", " +
                std::to_string(TaskTerms::percentage(task->progress)) + "%)\n";
        if (!task->notes.empty()) text.append("\n").append(MCPText::shortened(task->notes, notesShown)).append("\n");
        if (task->obsidianPath && includeNoteContent && hasVault) {
            // A linked note that cannot be read is skipped; the task's heading and notes still
            // appear.
            if (const auto note = MCPVaultNote::read(*vaultPath, *task->obsidianPath)) {
                text += "\n**Obsidian: " + *task->obsidianPath + "**\n" + MCPText::shortened(*note, noteShown) + "\n";
            }
        }
        text += "\n";
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
