/*
 * Links a task, found by an ID prefix, to a vault note. Under the storage's update lock it loads
 * the tasks, reads the note, sets the task's path, notes and last-known content from the note's
 * text, and saves. It then answers with a short preview of the text.
 */
#include "mcp/tools/MCPExecuteLinkTaskObsidian.h"

#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPTaskTerms.h"
#include "mcp/tools/MCPText.h"
#include "mcp/vault/MCPVault.h"
#include "mcp/vault/MCPVaultNote.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {
constexpr std::size_t previewLength = 200;
}

MCPToolResult MCPExecuteLinkTaskObsidian(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                         const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    // An empty identifier would be a prefix of every task and link the first one.
    const auto taskID = arguments.optionalNonEmptyString("task_id");
    if (!taskID) return MCPToolResult::missingArgument("task_id");
    const auto notePath = arguments.optionalString("note_path");
    if (!notePath) return MCPToolResult::missingArgument("note_path");

    std::string title;
    std::string content;
    try {
        // The lock covers everything from load to save, so no concurrent update is lost in
        // between. It is released on leaving the try block, early returns included.
        const auto lock = storage.lockForUpdate();
        auto tasks = storage.loadTasks();
        const auto index = MCPTaskTerms::findByPrefix(tasks, *taskID);
        if (!index) return MCPToolResult::failure("タスクID '" + *taskID + "' が見つかりません。");
        auto note = MCPVaultNote::read(vaultPath, *notePath);
        // Both failures return before anything is saved, so the stored tasks stay as they were.
        if (!note) return MCPToolResult::failure("ファイル '" + *notePath + "' の読み取りに失敗しました。");
        content = std::move(*note);
        auto& task = tasks[*index];
        task.obsidianPath = *notePath;
        // The task's former notes are replaced by the note's text, not merged with it.
        task.notes = content;
        // The base of the application's next write-back into the note.
        task.obsidianLastKnownContent = content;
        storage.saveTasks(tasks);
        // The title is copied while tasks is still in scope, for use in the answer after the
        // block.
        title = task.title;
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }

    return MCPToolResult::answer("タスク '" + title + "' とObsidianファイル '" + *notePath +
                                 "' を紐付けました。\n\n内容プレビュー:\n" +
                                 MCPText::shortened(content, previewLength));
}

}  // namespace tavlen
