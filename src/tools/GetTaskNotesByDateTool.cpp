/*
 * Picks the tasks of one local day through TasksOfDay, filtered by the completed and in-progress
 * flags and dated by completion time. Each task is written as a Markdown section with its status,
 * progress, completion time and notes. Optionally, the section also holds the text of the task's
 * linked Obsidian note. The day runs from the calendar's start of that day to the start of the
 * next. A failed note read becomes inline text instead of failing the whole report.
 */
#include "tools/GetTaskNotesByDateTool.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "model/TaskTerms.h"
#include "model/TasksOfDay.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"
#include "vault/ContentCut.h"

namespace tavlen {
namespace {

// A linked note is shown up to this length.
const ContentCut noteShown{1500, "\n... (省略)"};

}  // namespace

// The task getter is copied out of the storage client once. The vault path, clock and calendar are
// functions called on each execute.
GetTaskNotesByDateTool::GetTaskNotesByDateTool(const TaskStorageClient& taskStorageClient,
                                               ObsidianClient obsidianClient, std::function<std::string()> getVaultPath,
                                               std::function<Date()> now, std::function<LocalCalendar()> calendar)
    : definition_{"get_task_notes_by_date",
                  "指定した日付のタスクメモ・紐付けノートを取得します。完了したタスクや進行中のタスクのメモを要約機能で使用します。",
                  ToolSchema::arguments(
                      {{"date", ToolSchema::text("日付 (ISO 8601形式: YYYY-MM-DD)。省略時は今日。")},
                       {"include_completed", ToolSchema::boolean("完了したタスクを含める（デフォルト: true）")},
                       {"include_in_progress", ToolSchema::boolean("進行中のタスクを含める（デフォルト: true）")},
                       {"include_obsidian_content",
                        ToolSchema::boolean("紐付けられたObsidianノートの内容も含める（デフォルト: true）")}},
                      std::vector<std::string>{})},
      getTasks_(taskStorageClient.getTasks),
      obsidianClient_(std::move(obsidianClient)),
      getVaultPath_(std::move(getVaultPath)),
      now_(std::move(now)),
      calendar_(std::move(calendar)) {}

// Any std::exception from readNote becomes a one-line error inside the report. On success, the
// note is shown in a fence, cut by noteShown to 1500 with its marker.
std::string GetTaskNotesByDateTool::linkedNote(const std::string& vault, const std::string& path) const {
    std::string text;
    try {
        text = obsidianClient_.readNote(vault, path);
    } catch (const std::exception& error) {
        return std::string("\n**紐付けノート:** 読み込みエラー: ") + error.what() + "\n";
    }
    return "\n**紐付けノート (" + path + "):**\n```\n" + noteShown.applied(std::move(text)) + "\n```\n";
}

std::string GetTaskNotesByDateTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto calendar = calendar_();
    const auto day = arguments.optionalDate("date", calendar).value_or(now_());
    TasksOfDay::Options selection;
    selection.completed = arguments.optionalBool("include_completed").value_or(true);
    selection.inProgress = arguments.optionalBool("include_in_progress").value_or(true);
    // A task is placed on a day by its completion time.
    selection.dayBy = TasksOfDay::DayBy::completionTime;
    const bool noteContent = arguments.optionalBool("include_obsidian_content").value_or(true);
    const Date start = calendar.startOfDay(day);
    // The end is the next day's start. If the calendar cannot give it, the call stops with a
    // message.
    const auto end = calendar.nextDay(day);
    if (!end) return "日付の処理に失敗しました。";

    // Kept while `chosen` points into it.
    const auto tasks = getTasks_().elements();
    // `chosen` holds pointers into `tasks`.
    const auto chosen = TasksOfDay::selected(tasks, start, *end, selection);
    if (chosen.empty()) {
        return "指定した日付（" + DateFormat::format(day, DateFormat::Pattern::day, calendar) +
               "）に対象となるタスクがありませんでした。";
    }

    // The vault path is read once for all tasks. An empty path skips every linked note without an
    // error.
    const auto vault = getVaultPath_();
    std::string text = "# タスクメモ (" + std::to_string(chosen.size()) + "件)\n\n";
    for (const auto* task : chosen) {
        text += "## " + task->title + "\n- ステータス: " + std::string(TaskTerms::statusLabel(task->status)) +
                "\n- 進捗: " + std::to_string(TaskTerms::percentage(task->progress)) + "%\n";
        if (task->completedAt) {
            text += "- 完了時刻: " + DateFormat::format(*task->completedAt, DateFormat::Pattern::hourMinute, calendar) +
                    "\n";
        }
        if (!task->notes.empty()) text += "\n**メモ:**\n" + task->notes + "\n";
        // All three must hold: the caller wants note text, the task has a linked path, and a vault
        // is set.
        if (noteContent && task->obsidianPath && !vault.empty()) text += linkedNote(vault, *task->obsidianPath);
        text += "\n";
    }
    return text;
}

}  // namespace tavlen
