/*
 * Runs create_obsidian_note: it prepares a new .md path with NewVaultFile and answers each
 * refusing status as text. It then creates the note with the given content. When a task_id is
 * given, it links that task afterwards through the storage client's modifyTask. Because the link
 * comes only after the note exists, a missing task or a failed save adds a line to the success
 * text and does not undo the note. The task is looked up by id prefix in a snapshot from getTasks,
 * then changed by its full id in one locked step.
 */
#include "tools/CreateObsidianNoteTool.h"

#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "storage/TaskSaveError.h"
#include "tools/VaultToolTexts.h"
#include "vault/NewVaultFile.h"

namespace tavlen {
namespace {

constexpr const char* creationFailed = "❌ ファイルの作成に失敗しました: ";

std::string existsText(const std::string& relative) {
    return "❌ ファイル '" + relative + "' は既に存在します。既存ファイルとの紐付けには link_task_obsidian を使用してください。";
}

}  // namespace

CreateObsidianNoteTool::CreateObsidianNoteTool(const TaskStorageClient& taskStorageClient,
                                               std::function<std::string()> getVaultPath)
    : definition_{
          "create_obsidian_note",
          "Obsidianに新しいマークダウンファイルを作成します。タスクとの紐付けも同時に行えます。",
          ToolSchema::arguments(
              {{"folder_path", ToolSchema::text("保存先フォルダの相対パス（例: Projects/tavlen）")},
               {"file_name", ToolSchema::text("ファイル名（拡張子なし。.mdが自動付与されます）")},
               {"content", ToolSchema::text("ファイルの初期内容（省略時は空）")},
               {"task_id", ToolSchema::text("紐付けるタスクのID（UUIDの最初の8文字以上。省略時は紐付けなし）")}},
              std::vector<std::string>{"folder_path", "file_name"})},
      getTasks_(taskStorageClient.getTasks),
      modifyTask_(taskStorageClient.modifyTask),
      getVaultPath_(std::move(getVaultPath)) {}

std::string CreateObsidianNoteTool::linkTask(const std::string& taskID, const std::string& relativePath,
                                             const std::string& content, std::stop_token stop) const {
    const auto tasks = getTasks_();
    // The lookup uses a snapshot, so a task removed after it was taken makes modifyTask answer
    // none.
    const auto* found = TaskTerms::findByPrefix(tasks, taskID);
    std::optional<TavlenTask> linked;
    try {
        if (found) {
            linked = modifyTask_(
                found->id,
                [&](TavlenTask& task) {
                    task.obsidianPath = relativePath;
                    // With empty content only the path changes; the task keeps its notes and last
                    // known content.
                    if (!content.empty()) {
                        task.notes = content;
                        // The note's text is the task's notes: the base of the next write-back.
                        task.obsidianLastKnownContent = content;
                    }
                },
                std::move(stop));
        }
    } catch (const TaskSaveError& error) {
        // The note stays made; its link is not.
        return std::string("\n❌ ") + error.what();
    }
    // Both a prefix that matches no task and a task removed before the change end here.
    if (!linked) return "\n⚠️ タスクID '" + taskID + "' が見つからず、紐付けはスキップされました。";
    return "\n**紐付けタスク**: " + linked->title;
}

std::string CreateObsidianNoteTool::execute(const std::string& argumentText, std::stop_token stop) const {
    const ToolArguments arguments(argumentText);
    const auto folder = arguments.string("folder_path");
    const auto fileName = arguments.string("file_name");
    // Absent content makes an empty note.
    const auto content = arguments.optionalString("content").value_or("");
    const auto taskID = arguments.optionalString("task_id");

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVaultWarning;
    // A folder that cannot be made is thrown; it stays made when the note is refused.
    const auto note = NewVaultFile::prepare(vault, folder, fileName, {".md", NewVaultFile::FolderFailure::thrown});
    const auto& relative = note.relativePath();
    switch (note.status()) {
        case NewVaultFile::Status::emptyName:
            return std::string(creationFailed) + "ファイル名が空です。";
        case NewVaultFile::Status::vaultUnopened:
            return creationFailed + note.vaultFailure();
        case NewVaultFile::Status::outside:
            return creationFailed + std::string(NewVaultFile::outsideVault(relative).what());
        case NewVaultFile::Status::exists:
            return existsText(relative);
        case NewVaultFile::Status::ready:
            break;
    }
    try {
        // create answers false when the file appeared after the status check; that is answered
        // like the exists status.
        if (!note.create(content)) return existsText(relative);
    } catch (const std::exception& error) {
        return creationFailed + std::string(error.what());
    }

    std::string text = "✅ Obsidianファイルを作成しました:\n**パス**: " + relative;
    // Each text linkTask answers starts with a newline, so it follows the path line.
    if (taskID) text += linkTask(*taskID, relative, content, std::move(stop));
    return text;
}

}  // namespace tavlen
