/*
 * Lists stored tasks as Markdown, filtered by status and type and capped by a limit, in the order
 * storage returns them. Each entry shows a status mark, title, type, short ID, progress, shortened
 * notes and the linked note path.
 */
#include "mcp/tools/MCPExecuteGetTasks.h"

#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPTaskTerms.h"
#include "mcp/tools/MCPText.h"
#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {
constexpr std::int64_t defaultLimit = 20;
constexpr std::size_t notesShownPerTask = 100;
}  // namespace

MCPToolResult MCPExecuteGetTasks(const JSONValue::Object& args, const MCPFileTaskStorage& storage) {
    const ToolArguments arguments(args);
    std::vector<TavlenTask> tasks;
    try {
        tasks = storage.loadTasks();
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }

    // "all" and texts that name no status keep every status.
    const auto statusName = arguments.optionalString("status").value_or("in_progress");
    // Status defaults to in_progress. A name that maps to no status leaves status empty, so
    // nothing is filtered by status.
    const auto status = statusName == "all" ? std::nullopt : TaskTerms::statusFromName(statusName);
    const auto typeName = arguments.optionalString("type");
    // A missing type, or a name that maps to no type, gives no type filter.
    const auto type = typeName ? TaskTerms::typeFromName(*typeName) : std::nullopt;
    const auto limit = arguments.optionalInt("limit").value_or(defaultLimit);

    std::vector<const TavlenTask*> kept;
    for (const auto& task : tasks) {
        if (status && task.status != *status) continue;
        if (type && task.type != *type) continue;
        // A limit below 1 means no cap. Otherwise the loop stops once limit tasks are kept; for
        // example, limit 3 keeps the first three matches.
        if (limit >= 1 && static_cast<std::int64_t>(kept.size()) >= limit) break;
        kept.push_back(&task);
    }
    if (kept.empty()) return MCPToolResult::answer("タスクが見つかりませんでした。");

    std::string text = "## タスク一覧 (" + std::to_string(kept.size()) + "件)\n\n";
    for (const auto* task : kept) {
        text += std::string(MCPTaskTerms::statusMark(task->status)) + " **" + task->title + "** (" +
                std::string(TaskTerms::typeLabel(task->type)) + ")\n";
        text += "- ID: " + TaskTerms::shortIdentifier(*task) + "\n";
        text += "- 進捗: " + std::to_string(TaskTerms::percentage(task->progress)) + "%\n";
        // Notes are cut to 100 by MCPText::shortened so that long notes don't swamp the list.
        if (!task->notes.empty()) text += "- メモ: " + MCPText::shortened(task->notes, notesShownPerTask) + "\n";
        if (task->obsidianPath) text += "- Obsidian: " + *task->obsidianPath + "\n";
        text += "\n";
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
