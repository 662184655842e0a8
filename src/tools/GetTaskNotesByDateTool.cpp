#include "tools/GetTaskNotesByDateTool.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "base/UnicodeText.h"
#include "model/TaskTerms.h"
#include "tools/ToolArguments.h"
#include "tools/ToolSchema.h"

namespace tavlen {
namespace {

constexpr std::size_t noteShown = 1500;

struct Flags {
    bool completed;
    bool inProgress;
    bool noteContent;
};

bool selected(const TavlenTask& task, const Flags& flags, Date start, Date end) {
    if (task.status == TaskStatus::notStarted) return false;
    if (task.status == TaskStatus::inProgress && !flags.inProgress) return false;
    if (task.status == TaskStatus::completed && !flags.completed) return false;
    if (task.completedAt) return start <= *task.completedAt && *task.completedAt < end;
    return !task.notes.empty();
}

}  // namespace

GetTaskNotesByDateTool::GetTaskNotesByDateTool(const TaskStorageClient& taskStorageClient,
                                               ObsidianClient obsidianClient,
                                               std::function<std::string()> getVaultPath, std::function<Date()> now)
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
      now_(std::move(now)) {}

std::string GetTaskNotesByDateTool::linkedNote(const std::string& vault, const std::string& path) const {
    std::string text;
    try {
        text = obsidianClient_.readNote(vault, path);
    } catch (const std::exception& error) {
        return std::string("\n**紐付けノート:** 読み込みエラー: ") + error.what() + "\n";
    }
    if (UnicodeText::graphemeCount(text) > noteShown) {
        text = UnicodeText::prefixGraphemes(text, noteShown) + "\n... (省略)";
    }
    return "\n**紐付けノート (" + path + "):**\n```\n" + text + "\n```\n";
}

std::string GetTaskNotesByDateTool::execute(const std::string& argumentText) const {
    const ToolArguments arguments(argumentText);
    const auto day = arguments.optionalDate("date").value_or(now_());
    const Flags flags{arguments.optionalBool("include_completed").value_or(true),
                      arguments.optionalBool("include_in_progress").value_or(true),
                      arguments.optionalBool("include_obsidian_content").value_or(true)};
    const auto calendar = LocalCalendar::current();
    const Date start = calendar.startOfDay(day);
    const auto end = calendar.nextDay(day);
    if (!end) return "日付の処理に失敗しました。";

    const auto tasks = getTasks_();
    std::vector<const TavlenTask*> chosen;
    for (const auto& task : tasks) {
        if (selected(task, flags, start, *end)) chosen.push_back(&task);
    }
    if (chosen.empty()) {
        return "指定した日付（" + DateFormat::format(day, DateFormat::Pattern::day, calendar) +
               "）に対象となるタスクがありませんでした。";
    }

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
        if (flags.noteContent && task->obsidianPath && !vault.empty()) text += linkedNote(vault, *task->obsidianPath);
        text += "\n";
    }
    return text;
}

}  // namespace tavlen
