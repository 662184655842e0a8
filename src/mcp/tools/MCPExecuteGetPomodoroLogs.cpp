/*
 * Reports pomodoro sessions per day over a date range. The range comes from the arguments, or else
 * defaults to the last week through the end of today. Stored records are kept by start time and
 * sorted. Each run of records that share a calendar day becomes a section with the day's total
 * focus minutes and per-task rows built by TaskFocusRows.
 */
#include "mcp/tools/MCPExecuteGetPomodoroLogs.h"

#include "base/DateFormat.h"
#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPDateRange.h"
#include "mcp/tools/MCPText.h"
#include "model/Saturating.h"
#include "model/TaskFocusRows.h"
#include "protocol/ToolArguments.h"

#include <algorithm>

namespace tavlen {
namespace {

constexpr const char* noLogs = "指定期間にポモドーロ履歴はありません。";
constexpr int defaultPastDays = 7;

// Builds one day's section. The focus minutes are summed with saturation, so a huge total cannot
// overflow. Every record goes into TaskFocusRows, whose titles come from the first record added,
// which is the oldest one given the order.
std::string dayReport(Date day, const std::vector<const SessionRecord*>& records, Date now,
                      const LocalCalendar& calendar) {
    // The records come oldest first.
    TaskFocusRows rows(TaskFocusRows::TitleFrom::firstAdded);
    std::int64_t dayMinutes = 0;
    for (const auto* record : records) {
        dayMinutes = saturatingAdd(dayMinutes, record->focusMinutes(now));
        rows.add(*record, now);
    }

    std::string text = "### " + DateFormat::format(day, DateFormat::Pattern::day, calendar) + " (" +
                       std::to_string(records.size()) + "セッション, " + std::to_string(dayMinutes) + "分)\n";
    for (const auto& row : rows.sorted()) {
        text += "- " + row.title + ": " + std::to_string(row.minutes) + "分 (" + std::to_string(row.count) + "回)\n";
    }
    return text + "\n";
}

}  // namespace

MCPToolResult MCPExecuteGetPomodoroLogs(const JSONValue::Object& args, const MCPFileSessionStorage& storage, Date now,
                                        const LocalCalendar& calendar) {
    const Date today = calendar.startOfDay(now);
    // Runs from the start of the day 7 days before today up to the start of tomorrow, which covers
    // eight days.
    const MCPDateRange lastWeek{calendar.addingDays(today, -defaultPastDays), calendar.addingDays(today, 1)};
    const auto range = MCPDateRange::fromArguments(ToolArguments(args), lastWeek, calendar);
    // An empty range answers "no logs" without reading storage.
    if (range.isEmpty()) return MCPToolResult::answer(noLogs);

    std::vector<SessionRecord> records;
    try {
        records = storage.loadRecords();
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }
    std::vector<const SessionRecord*> kept;
    for (const auto& record : records) {
        // Only the start time decides membership, so a session that began before the range is left
        // out even if it runs into it.
        if (range.contains(record.startTime)) kept.push_back(&record);
    }
    // stable_sort keeps records with equal start times in storage order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SessionRecord* a, const SessionRecord* b) { return a->startTime < b->startTime; });
    if (kept.empty()) return MCPToolResult::answer(noLogs);

    std::string text = "## ポモドーロ履歴\n\n";
    // Sorted by start, so the records of one day lie together and the days come oldest first.
    for (std::size_t first = 0; first < kept.size();) {
        const Date day = calendar.startOfDay(kept[first]->startTime);
        std::size_t last = first;
        while (last < kept.size() && calendar.startOfDay(kept[last]->startTime) == day) ++last;
        text += dayReport(
            day, {kept.begin() + static_cast<std::ptrdiff_t>(first), kept.begin() + static_cast<std::ptrdiff_t>(last)},
            now, calendar);
        first = last;
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
