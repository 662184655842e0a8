/*
 * Creates a new Markdown note in the vault and, when "task_id" is given, links it to that task.
 * The file is written first and the link made second. A link that fails therefore still leaves the
 * note on disk, and the answer starts with the line saying it was created.
 */
#include "mcp/tools/MCPExecuteCreateNote.h"

#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPNewFileRefusal.h"
#include "mcp/tools/MCPTaskTerms.h"
#include "mcp/vault/MCPVault.h"
#include "protocol/ToolArguments.h"
#include "vault/NewVaultFile.h"

namespace tavlen {
namespace {

std::string noteExistsText(const std::string& relative) {
    return "ファイル '" + relative + "' は既に存在します。edit_obsidian_note で編集してください。";
}

// The link line of the result. A task list that cannot be read or holds no such task is
// passed over; a link that could not be saved is said, and makes the call a failure.
MCPToolResult linkTask(const MCPFileTaskStorage& storage, const std::string& taskID, const std::string& relative,
                       const std::string& content) {
    // The outer try catches storage errors from taking the lock and from saving. The inner try
    // turns only a failed load into an empty answer, so an unreadable task list does not fail a
    // call whose file is already written.
    try {
        const auto lock = storage.lockForUpdate();
        std::vector<TavlenTask> tasks;
        try {
            tasks = storage.loadTasks();
        } catch (const MCPStorageError&) {
            return MCPToolResult::answer("");
        }
        // The task is found by an identifier prefix; when no task matches, the answer is empty and
        // the task list is not saved.
        const auto index = MCPTaskTerms::findByPrefix(tasks, taskID);
        if (!index) return MCPToolResult::answer("");
        auto& task = tasks[*index];
        task.obsidianPath = relative;
        // With empty content, only the path is set; the task's existing notes and last-known note
        // text stay as they were.
        if (!content.empty()) {
            task.notes = content;
            // The base of the application's next write-back into the note.
            task.obsidianLastKnownContent = content;
        }
        storage.saveTasks(tasks);
        return MCPToolResult::answer("\nタスク '" + task.title + "' と紐付けました。");
    } catch (const MCPStorageError& error) {
        // The leading newline puts the error on its own line once the caller appends it to the
        // creation text.
        return MCPToolResult::failure(std::string("\n") + error.what());
    }
}

}  // namespace

MCPToolResult MCPExecuteCreateNote(const JSONValue::Object& args, const std::string& vaultPath,
                                   const MCPFileTaskStorage& storage) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto folder = arguments.optionalString("folder_path");
    if (!folder) return MCPToolResult::missingArgument("folder_path");
    const auto fileName = arguments.optionalString("file_name");
    if (!fileName) return MCPToolResult::missingArgument("file_name");
    const auto content = arguments.optionalString("content").value_or("");

    const auto note = NewVaultFile::prepare(MCPVault(vaultPath).folder(), *folder, *fileName,
                                            {".md", NewVaultFile::FolderFailure::ignored});
    const auto& relative = note.relativePath();
    if (auto refusal = mcpNewFileRefusal(note, "ファイル作成に失敗: ", noteExistsText(relative))) return *refusal;
    try {
        // create answers false when the file already exists at write time; that gets the same text
        // the refusal uses.
        if (!note.create(content)) return MCPToolResult::failure(noteExistsText(relative));
    } catch (const std::exception& failure) {
        return MCPToolResult::failure(std::string("ファイル作成に失敗: ") + failure.what());
    }

    const std::string created = "Obsidianファイルを作成しました: " + relative;
    const auto taskID = arguments.optionalString("task_id");
    if (!taskID) return MCPToolResult::answer(created);
    const auto link = linkTask(storage, *taskID, relative, content);
    // For example, if the save fails the result reads "Obsidianファイルを作成しました: <path>" followed by
    // the error on a new line, marked as a failure even though the note was created.
    return link.isError() ? MCPToolResult::failure(created + link.text())
                          : MCPToolResult::answer(created + link.text());
}

}  // namespace tavlen
