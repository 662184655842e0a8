/*
 * Updates one task's status or progress for the model. The task is found by identifier prefix in a
 * read of all tasks, then changed inside the storage's modify step. There status and progress are
 * applied and the completion time is kept in line with the status. The answer shows the stored
 * result.
 */
#include "tools/UpdateTaskStatusTool.h"

#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "storage/TaskSaveError.h"

#include <algorithm>

namespace tavlen {
namespace {

// Status is applied before progress, so progress decides when both are given: status completed
// with progress 0.5 sets progress 1, then 0.5, and ends as inProgress. An unrecognised status name
// changes nothing.
void apply(TavlenTask& task, const std::optional<std::string>& status, const std::optional<double>& progress) {
    if (status) {
        if (const auto named = TaskTerms::statusFromName(*status)) {
            task.status = *named;
            if (*named == TaskStatus::completed) task.progress = 1;
        }
    }
    if (progress) {
        // NaN cannot reach here from JSON; clamp keeps every number in 0...1.
        task.progress = std::clamp(*progress, 0.0, 1.0);
        if (task.progress >= 1) {
            task.status = TaskStatus::completed;
        } else if (task.progress > 0 || task.status == TaskStatus::completed) {
            task.status = TaskStatus::inProgress;
        }
    }
}

}  // namespace

UpdateTaskStatusTool::UpdateTaskStatusTool(const TaskStorageClient& taskStorageClient, std::function<Date()> now)
    : definition_{"update_task_status",
                  "タスクのステータスや進捗を更新します。ユーザーの明示的な指示がある場合のみ使用してください。",
                  ToolSchema::arguments(
                      {{"task_id", ToolSchema::text("タスクID（UUIDの最初の8文字以上）")},
                       {"status", ToolSchema::oneOf("新しいステータス (not_started, in_progress, completed)",
                                                    {"not_started", "in_progress", "completed"})},
                       {"progress", ToolSchema::number("進捗度 (0.0 ~ 1.0)")}},
                      std::vector<std::string>{"task_id"})},
      getTasks_(taskStorageClient.getTasks),
      modifyTask_(taskStorageClient.modifyTask),
      now_(std::move(now)) {}

std::string UpdateTaskStatusTool::execute(const std::string& argumentText, std::stop_token stop) const {
    const ToolArguments arguments(argumentText);
    const auto taskID = arguments.string("task_id");
    const auto status = arguments.optionalString("status");
    const auto progress = arguments.optionalDouble("progress");
    const std::string notFound = "❌ タスクID '" + taskID + "' のタスクが見つかりませんでした。";

    const auto tasks = getTasks_();
    const auto* found = TaskTerms::findByPrefix(tasks, taskID);
    if (!found) return notFound;
    const Date now = now_();
    // One locked step on the stored task, so a parallel change of another field survives.
    std::optional<TavlenTask> updated;
    try {
        updated = modifyTask_(
            found->id,
            [&](TavlenTask& task) {
                // Taken before apply, so only a change into completed stamps the time; a task that
                // was already completed keeps its earlier completedAt.
                const bool wasCompleted = task.status == TaskStatus::completed;
                apply(task, status, progress);
                // Completed tasks are archived by their completion time: every way in sets it,
                // every way out clears it.
                if (task.status == TaskStatus::completed && !wasCompleted) task.completedAt = now;
                if (task.status != TaskStatus::completed) task.completedAt = std::nullopt;
            },
            std::move(stop));
    } catch (const TaskSaveError& error) {
        // A save failure becomes the answer text; any other exception reaches the caller.
        return std::string("❌ ") + error.what();
    }
    // An empty result from the modify step answers the same as an unknown identifier.
    if (!updated) return notFound;
    return "✅ タスクを更新しました:\n\n**" + updated->title + "**\n- ステータス: " +
           std::string(TaskTerms::statusLabel(updated->status)) +
           "\n- 進捗: " + std::to_string(TaskTerms::percentage(updated->progress)) + "%";
}

}  // namespace tavlen
