/*
 * Carries out the update_task_status tool. While holding the task file's update lock, it loads
 * every task and finds the first one whose identifier starts with the given prefix. It applies the
 * status and then the progress, keeps completedAt in step with the completed status, and saves the
 * whole list back. A storage error anywhere in that span becomes a failure result; otherwise the
 * answer names the task, its status label and its percentage.
 */
#include "mcp/tools/MCPExecuteUpdateTaskStatus.h"

#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPTaskTerms.h"
#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"

#include <algorithm>
#include <cmath>

namespace tavlen {

MCPToolResult MCPExecuteUpdateTaskStatus(const JSONValue::Object& args, const MCPFileTaskStorage& storage, Date now) {
    const ToolArguments arguments(args);
    // An empty identifier would be a prefix of every task and change the first one.
    const auto taskID = arguments.optionalNonEmptyString("task_id");
    if (!taskID) return MCPToolResult::missingArgument("task_id");

    TavlenTask updated;
    try {
        // Held until the try block ends, so the load, the change and the save all happen under one
        // lock.
        const auto lock = storage.lockForUpdate();
        auto tasks = storage.loadTasks();
        const auto index = MCPTaskTerms::findByPrefix(tasks, *taskID);
        if (!index) return MCPToolResult::failure("タスクID '" + *taskID + "' が見つかりません。");
        auto& task = tasks[*index];
        const bool wasCompleted = task.status == TaskStatus::completed;

        // An unknown status name is ignored rather than refused; a progress given alongside can
        // still change the task.
        if (const auto statusName = arguments.optionalString("status")) {
            if (const auto status = TaskTerms::statusFromName(*statusName)) {
                task.status = *status;
                if (*status == TaskStatus::completed) task.progress = 1.0;
            }
        }
        // Applied after the status, so it wins: status completed with progress 0.5 ends inProgress
        // at 0.5, and 1.5 clamps to 1.0 and completes. Progress 0 leaves the status as it was.
        if (const auto progress = arguments.optionalDouble("progress")) {
            task.progress = std::clamp(*progress, 0.0, 1.0);
            if (task.progress == 1.0) {
                task.status = TaskStatus::completed;
            } else if (task.progress > 0.0) {
                task.status = TaskStatus::inProgress;
            }
        }
        // Completed tasks are archived by their completion time: every way in sets it,
        // every way out clears it.
        if (task.status == TaskStatus::completed && !wasCompleted) task.completedAt = now;
        if (task.status != TaskStatus::completed) task.completedAt = std::nullopt;
        storage.saveTasks(tasks);
        // Copied out so that the answer can be built after the lock is released.
        updated = task;
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }

    return MCPToolResult::answer("タスクを更新しました: " + updated.title + " - " +
                                 std::string(TaskTerms::statusLabel(updated.status)) + " (" +
                                 std::to_string(TaskTerms::percentage(updated.progress)) + "%)");
}

}  // namespace tavlen
