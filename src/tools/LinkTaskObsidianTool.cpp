/*
 * Links a task to an Obsidian note and copies the note's text into the task. Both task_id and
 * note_path are required. It finds the task by ID prefix and reads the note. One modifyTask call
 * then sets the task's path, its notes, and the last-known content to that text. It answers with
 * the task title, the path and a 200-grapheme preview. Each failure returns a message starting
 * with ❌.
 */
#include "tools/LinkTaskObsidianTool.h"

#include "base/UnicodeText.h"
#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "storage/TaskSaveError.h"
#include "tools/VaultToolTexts.h"

namespace tavlen {
namespace {

// Counted in graphemes.
constexpr std::size_t previewLength = 200;

}  // namespace

LinkTaskObsidianTool::LinkTaskObsidianTool(const TaskStorageClient& taskStorageClient, ObsidianClient obsidianClient,
                                           std::function<std::string()> getVaultPath)
    : definition_{"link_task_obsidian", "タスクとObsidianファイルを紐付け、ファイル内容をタスクメモに同期します。",
                  ToolSchema::arguments(
                      {{"task_id", ToolSchema::text("タスクID（UUIDの最初の8文字以上）")},
                       {"note_path", ToolSchema::text("Obsidianファイルの相対パス（例: Projects/tavlen/notes.md）")}},
                      std::vector<std::string>{"task_id", "note_path"})},
      getTasks_(taskStorageClient.getTasks),
      modifyTask_(taskStorageClient.modifyTask),
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)) {}

std::string LinkTaskObsidianTool::execute(const std::string& argumentText, std::stop_token stop) const {
    const ToolArguments arguments(argumentText);
    const auto taskID = arguments.string("task_id");
    const auto notePath = arguments.string("note_path");

    const auto vault = getVaultPath_();
    if (vault.empty()) return VaultToolTexts::noVaultWarning;
    const std::string notFound = "❌ タスクID '" + taskID + "' のタスクが見つかりませんでした。";
    const auto tasks = getTasks_();
    // Matched against the collection just loaded, by prefix of the ID.
    const auto* found = TaskTerms::findByPrefix(tasks, taskID);
    if (!found) return notFound;

    std::string text;
    try {
        // The note is read before any change, so a failed read leaves the task untouched.
        text = obsidianClient_.readNote(vault, notePath);
    } catch (const std::exception& error) {
        return std::string("❌ ファイルの読み取りに失敗しました: ") + error.what();
    }
    std::optional<TavlenTask> linked;
    try {
        // The stop token is handed to modifyTask. Only TaskSaveError is caught here, and other
        // exceptions pass up to the caller.
        linked = modifyTask_(
            found->id,
            [&](TavlenTask& task) {
                task.obsidianPath = notePath;
                task.notes = text;
                // The base of the task list's next write-back into the note.
                task.obsidianLastKnownContent = text;
            },
            std::move(stop));
    } catch (const TaskSaveError& error) {
        return std::string("❌ ") + error.what();
    }
    // An empty result from modifyTask gets the same reply as an unknown ID.
    if (!linked) return notFound;

    auto preview = text;
    if (UnicodeText::graphemeCount(text) > previewLength) {
        preview = UnicodeText::prefixGraphemes(text, previewLength) + "...";
    }
    return "✅ タスクとObsidianファイルを紐付けました:\n\n**タスク**: " + linked->title + "\n**ファイル**: " + notePath +
           "\n**同期した内容** (プレビュー):\n" + preview;
}

}  // namespace tavlen
