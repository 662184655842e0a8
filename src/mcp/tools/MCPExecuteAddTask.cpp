#include "mcp/tools/MCPExecuteAddTask.h"

#include "mcp/storage/MCPStorageError.h"
#include "mcp/vault/MCPVaultNote.h"
#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"

namespace tavlen {

MCPToolResult MCPExecuteAddTask(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                const std::optional<std::string>& vaultPath, const std::function<Uuid()>& makeUuid) {
    const ToolArguments arguments(args);
    const auto title = arguments.optionalNonEmptyString("title");
    if (!title) return MCPToolResult::missingArgument("title");

    TavlenTask task;
    task.id = makeUuid();
    task.title = *title;
    task.type = arguments.optionalString("type") == "not_todo" ? TaskType::notTodo : TaskType::todo;
    task.status = TaskStatus::notStarted;
    task.progress = 0;
    task.notes = arguments.optionalString("notes").value_or("");
    task.obsidianPath = arguments.optionalString("obsidian_path");
    // Notes given in the call win over the note's text; an unreadable note is passed over.
    if (task.obsidianPath && vaultPath && !vaultPath->empty()) {
        if (auto content = MCPVaultNote::read(*vaultPath, *task.obsidianPath)) {
            if (task.notes.empty()) task.notes = *content;
            // The base of the application's next write-back into the note, also when the
            // notes were given: without it that write would take the note for one the task's
            // notes came from, and replace what was added to it meanwhile.
            task.obsidianLastKnownContent = std::move(*content);
        }
    }

    try {
        const auto lock = storage.lockForUpdate();
        auto tasks = storage.loadTasks();
        tasks.push_back(task);
        storage.saveTasks(tasks);
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }

    std::string text = "タスクを追加しました: " + task.title + " (ID: " + TaskTerms::shortIdentifier(task) + ")";
    if (task.obsidianPath) text += "\nObsidianファイルと紐付けました: " + *task.obsidianPath;
    return MCPToolResult::answer(text);
}

}  // namespace tavlen
