/*
 * Turns date arguments into a time range on the user's calendar and fetches the session records
 * and daily summaries for it. It then builds a Markdown report: the total focus time and session
 * count, rows per task, and one block per day, newest day first. An inverted range or no records
 * gives the fixed noLogs text. An unreadable "date" argument throws an invalid-arguments error.
 */
#include "tools/GetPomodoroLogsTool.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "base/LocaleDateFormat.h"
#include "base/UnicodeText.h"
#include "model/Saturating.h"
#include "model/TaskFocusRows.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolError.h"
#include "protocol/ToolSchema.h"

namespace tavlen {
namespace {

// Returned both for a range that covers no time and for a range with no records.
constexpr const char* noLogs = "指定された期間のポモドーロ履歴はありません。";
// Used as the look-back when no bound is given, and as the span added to a lone start or end
// bound.
constexpr int defaultDays = 7;

// The dates are days of the user's calendar: "2024-01-15" is that local day, so the
// report covers the day the user means in every time zone.
std::optional<Date> readDay(const std::optional<std::string>& text, const LocalCalendar& calendar) {
    if (!text) return std::nullopt;
    return DateFormat::parse(*text, DateFormat::Pattern::day, calendar);
}

// The last instant of the local day holding `date`.
Date endOfDay(Date date, const LocalCalendar& calendar) {
    // When the calendar cannot give a next day, the day's own `date` is used as its end.
    const auto next = calendar.nextDay(date);
    return next ? *next - 1 : date;
}

// "date" takes precedence over start_date and end_date. Traces: start only gives [start, start + 7
// days]. End only gives [end - 7 days, end of end's day]. Neither gives [now - 7 days, now]. Both
// give [start, end of end's day].
std::optional<DateRange> period(const ToolArguments& arguments, const LocalCalendar& calendar, Date now) {
    if (const auto dateText = arguments.optionalString("date")) {
        const auto day = readDay(dateText, calendar);
        // Only this single-day form rejects bad text. An unparsable start_date or end_date comes
        // back empty from readDay and falls silently to the defaults below.
        if (!day) throw ToolError::invalidArguments("無効な日付形式: " + *dateText);
        return DateRange{calendar.startOfDay(*day), endOfDay(*day, calendar)};
    }
    const auto start = readDay(arguments.optionalString("start_date"), calendar);
    const auto end = readDay(arguments.optionalString("end_date"), calendar);
    DateRange range{calendar.addingDays(now, -defaultDays), now};
    if (start && end) {
        range = {*start, endOfDay(*end, calendar)};
    } else if (start) {
        range = {*start, calendar.addingDays(*start, defaultDays)};
    } else if (end) {
        range = {calendar.addingDays(*end, -defaultDays), endOfDay(*end, calendar)};
    }
    // A start after the end covers no time at all.
    if (range.upperBound < range.lowerBound) return std::nullopt;
    return range;
}

// `now` is passed to each record so that task minutes are reckoned at the same instant as the
// total in execute.
std::string taskRows(const std::vector<SessionRecord>& records, Date now) {
    // The records come newest first.
    TaskFocusRows rows(TaskFocusRows::TitleFrom::lastAdded);
    for (const auto& record : records) rows.add(record, now);
    std::string text = "### タスク別\n";
    for (const auto& row : rows.sorted()) {
        text += "- **" + row.title + "**: " + std::to_string(row.minutes) + "分 (" + std::to_string(row.count) +
                "セッション)\n";
    }
    return text + "\n";
}

std::string dayBlocks(const std::map<Date, DailySummary>& summaries, const LocalCalendar& calendar) {
    std::string text = "### 日別内訳\n";
    // The map is ordered by ascending Date, so walking it backwards lists the newest day first.
    for (auto day = summaries.rbegin(); day != summaries.rend(); ++day) {
        const auto& summary = day->second;
        text += "\n**" + LocaleDateFormat::mediumDate(day->first, calendar) + "**\n- フォーカス: " +
                std::to_string(summary.totalFocusMinutes) + "分 (" + std::to_string(summary.totalSessions) +
                "セッション)\n";
        for (const auto& task : summary.taskSummaries) {
            text += "  - " + task.taskTitle + ": " + std::to_string(task.totalMinutes) + "分\n";
        }
    }
    return text;
}

}  // namespace

GetPomodoroLogsTool::GetPomodoroLogsTool(decltype(SessionRecordStorage::getRecords) getRecords,
                                         decltype(SessionRecordStorage::getDailySummaries) getDailySummaries,
                                         std::function<Date()> now, std::function<LocalCalendar()> calendar)
    : definition_{"get_pomodoro_logs",
                  "ポモドーロタイマーの履歴を取得します。日付範囲を指定して、フォーカス時間やポモドーロ回数、"
                  "タスク別の作業時間を確認できます。",
                  ToolSchema::arguments(
                      {{"start_date", ToolSchema::text("開始日 (ISO 8601形式: YYYY-MM-DD)")},
                       {"end_date", ToolSchema::text("終了日 (ISO 8601形式: YYYY-MM-DD)")},
                       {"date", ToolSchema::text("特定の日付のログを取得 (ISO 8601形式: YYYY-MM-DD)")}},
                      std::vector<std::string>{})},
      getRecords_(std::move(getRecords)),
      getDailySummaries_(std::move(getDailySummaries)),
      now_(std::move(now)),
      calendar_(std::move(calendar)) {}

std::string GetPomodoroLogsTool::execute(const std::string& argumentText, std::stop_token) const {
    const ToolArguments arguments(argumentText);
    const auto calendar = calendar_();
    const Date now = now_();
    const auto range = period(arguments, calendar, now);
    if (!range) return noLogs;

    // The summaries are fetched before the records. When there are no records, they go unused and
    // noLogs is returned.
    const auto summaries = getDailySummaries_(*range);
    const auto records = getRecords_(*range);
    if (records.empty()) return noLogs;

    std::int64_t total = 0;
    // saturatingAdd keeps a huge sum from overflowing the int64 total. Example: 135 minutes are
    // shown as "135分 (2時間15分)".
    for (const auto& record : records) total = saturatingAdd(total, record.focusMinutes(now));
    std::string text = "## ポモドーロ履歴\n\n### 合計\n- フォーカス時間: " + std::to_string(total) + "分 (" +
                       std::to_string(total / 60) + "時間" + std::to_string(total % 60) + "分)\n- セッション数: " +
                       std::to_string(records.size()) + "回\n\n";
    text += taskRows(records, now);
    text += dayBlocks(summaries, calendar);
    // Trims the blank lines that the task rows and day blocks leave at the end.
    return std::string(UnicodeText::trimmed(text, UnicodeText::Blanks::spacesAndNewlines));
}

}  // namespace tavlen
