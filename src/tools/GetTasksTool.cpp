/*
 * Filters the stored tasks by status (default in_progress) and by type, and stops once the limit
 * is reached. Each kept task is written as a short Markdown block: a status mark, title, type
 * label, progress and short ID. The block also has the notes, cut to 50 graphemes, and the
 * next-action date formatted in UTC. With no match, a fixed not-found message is returned.
 */
#include "tools/GetTasksTool.h"

#include "base/Iso8601.h"
#include "base/UnicodeText.h"
#include "model/TaskTerms.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"

namespace tavlen {
namespace {

// Counted in graphemes, not bytes.
constexpr std::size_t notesShown = 50;

// The final return covers values outside the three listed statuses.
std::string_view statusMark(TaskStatus status) {
    switch (status) {
        case TaskStatus::notStarted:
            return "⏸️";
        case TaskStatus::inProgress:
            return "🔄";
        case TaskStatus::completed:
            return "✅";
    }
    return "⏸️";
}

std::string block(const TavlenTask& task) {
    std::string text = std::string(statusMark(task.status)) + " **" + task.title + "** (" +
                       std::string(TaskTerms::typeLabel(task.type)) + ")\n- 進捗: " +
                       std::to_string(TaskTerms::percentage(task.progress)) +
                       "%\n- ID: " + TaskTerms::shortIdentifier(task);
    if (!task.notes.empty()) {
        text += "\n- メモ: ";
        // Counting graphemes keeps an emoji or a combined character from being split. Example: a
        // 60-grapheme note shows its first 50 and then "...".
        if (UnicodeText::graphemeCount(task.notes) > notesShown) {
            text += UnicodeText::prefixGraphemes(task.notes, notesShown) + "...";
        } else {
            text += task.notes;
        }
    }
    if (task.nextActionDate) {
        text += "\n- 次のアクション: " +
                Iso8601::formatInternetDateTime(*task.nextActionDate, LocalCalendar::utc(), false);
    }
    return text;
}

}  // namespace

GetTasksTool::GetTasksTool(std::function<TaskCollection()> getTasks)
    : definition_{"get_tasks",
                  "指定した条件でタスクを取得します。デフォルトでは進捗中(in_progress)のタスクのみ取得します。"
                  "すべてのタスクを取得する場合はstatusに'all'を指定してください。",
                  ToolSchema::arguments(
                      {{"status", ToolSchema::oneOf("タスクのステータスでフィルタ (not_started, in_progress, "
                                                    "completed, all)。デフォルト: in_progress",
                                                    {"not_started", "in_progress", "completed", "all"})},
                       {"type", ToolSchema::oneOf("タスクのタイプでフィルタ (todo, not_todo)", {"todo", "not_todo"})},
                       {"limit", ToolSchema::number("取得する最大件数 (デフォルト: 10)")}},
                      std::vector<std::string>{})},
      getTasks_(std::move(getTasks)) {}

std::string GetTasksTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    // A name that maps to no status leaves `status` empty, and every status then passes the filter
    // below. The same holds for `type`, which defaults to "".
    const auto status = TaskTerms::statusFromName(arguments.optionalString("status").value_or("in_progress"));
    const auto type = TaskTerms::typeFromName(arguments.optionalString("type").value_or(""));
    const auto limit = arguments.optionalInt("limit");

    std::vector<const TavlenTask*> kept;
    // `tasks` must outlive `kept`, which points into it.
    const auto tasks = getTasks_();
    for (const auto& task : tasks) {
        // The limit is checked before the filters and applies only when it is 1 or more; 0 or a
        // negative limit keeps every match. Example: limit 3 keeps the first three matches in
        // stored order.
        if (limit && *limit >= 1 && kept.size() >= static_cast<std::uint64_t>(*limit)) break;
        if (status && task.status != *status) continue;
        if (type && task.type != *type) continue;
        kept.push_back(&task);
    }
    if (kept.empty()) return "タスクが見つかりませんでした。";

    std::string text = "## タスク一覧 (" + std::to_string(kept.size()) + "件)\n\n";
    for (const auto* task : kept) text += block(*task) + "\n\n";
    return std::string(UnicodeText::trimmed(text, UnicodeText::Blanks::spacesAndNewlines));
}

}  // namespace tavlen
