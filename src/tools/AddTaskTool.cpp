/*
 * Turns the model's add_task arguments into a new task and hands it to the storage client's add
 * operation, answering a Markdown line whether the save succeeds or fails. When obsidian_path is
 * given and both the vault client and a non-empty vault path are at hand, the note is read first.
 * Its text then becomes both the task's notes and its last known content. An unreadable note keeps
 * the notes argument, and a TaskSaveError from the store becomes the answer text.
 */
#include "tools/AddTaskTool.h"

#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "storage/TaskSaveError.h"

namespace tavlen {

AddTaskTool::AddTaskTool(decltype(TaskStorageClient::addTask) addTask, std::function<Uuid()> makeUuid,
                         std::optional<ObsidianClient> obsidianClient, std::function<std::string()> getVaultPath)
    : definition_{"add_task", "新しいタスクを追加します。Obsidianファイルとの紐付けも同時に行えます。",
                  ToolSchema::arguments(
                      {{"title", ToolSchema::text("タスクタイトル（必須）")},
                       {"type", ToolSchema::oneOf("タスクタイプ（デフォルト: todo）", {"todo", "not_todo"})},
                       {"notes", ToolSchema::text("タスクメモ（オプション）")},
                       {"obsidian_path", ToolSchema::text("紐付けるObsidianファイルの相対パス（オプション）")}},
                      std::vector<std::string>{"title"})},
      addTask_(std::move(addTask)),
      makeUuid_(std::move(makeUuid)),
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)) {}

std::optional<std::string> AddTaskTool::readLinkedNote(const std::string& path) const {
    if (!obsidianClient_ || !getVaultPath_) return std::nullopt;
    const auto vault = getVaultPath_();
    if (vault.empty()) return std::nullopt;
    try {
        return obsidianClient_->readNote(vault, path);
    } catch (const std::exception&) {
        // An unreadable note leaves the task with the notes it was given.
        return std::nullopt;
    }
}

std::string AddTaskTool::execute(const std::string& argumentText, std::stop_token stop) const {
    const ToolArguments arguments(argumentText);
    TavlenTask task;
    task.title = arguments.string("title");
    task.type = arguments.optionalString("type") == "not_todo" ? TaskType::notTodo : TaskType::todo;
    task.notes = arguments.optionalString("notes").value_or("");
    task.obsidianPath = arguments.optionalString("obsidian_path");
    if (task.obsidianPath) {
        if (auto note = readLinkedNote(*task.obsidianPath)) {
            // The note's text replaces the notes argument outright; the two are not joined.
            task.notes = *note;
            // The base of the task list's next write-back into the note; without it that
            // write would merge against no text and append a copy of the note.
            task.obsidianLastKnownContent = std::move(*note);
        }
    }
    // The id is made just before the save, after the note has been read.
    task.id = makeUuid_();
    try {
        addTask_(task, std::move(stop));
    } catch (const TaskSaveError& error) {
        // Only a TaskSaveError is turned into text here; any other exception still leaves execute.
        return std::string("❌ ") + error.what();
    }

    std::string text = "✅ タスクを追加しました: **" + task.title + "** (タイプ: " +
                       std::string(TaskTerms::typeLabel(task.type)) + ")";
    if (task.obsidianPath) text += "\n📎 Obsidianファイル紐付け: " + *task.obsidianPath;
    return text;
}

}  // namespace tavlen
