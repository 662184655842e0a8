/*
 * Lists the work sessions that overlap a date range, which defaults to the day of now. Records are
 * loaded, kept when their span touches the range, sorted by start, and printed with their time
 * span, minutes and activities. An empty range or no match gives the same "no sessions" answer.
 */
#include "mcp/tools/MCPExecuteGetWorkSessions.h"

#include "base/DateFormat.h"
#include "mcp/storage/MCPStorageError.h"
#include "mcp/tools/MCPDateRange.h"
#include "mcp/tools/MCPText.h"
#include "protocol/ToolArguments.h"

#include <algorithm>

namespace tavlen {
namespace {
constexpr const char* noSessions = "指定期間に作業セッションがありません。";
}

MCPToolResult MCPExecuteGetWorkSessions(const JSONValue::Object& args, const MCPFileSessionStorage& storage, Date now,
                                        const LocalCalendar& calendar) {
    const auto range = MCPDateRange::fromArguments(ToolArguments(args), MCPDateRange::day(now, calendar), calendar);
    if (range.isEmpty()) return MCPToolResult::answer(noSessions);

    std::vector<SessionRecord> records;
    try {
        records = storage.loadRecords();
    } catch (const MCPStorageError& error) {
        return MCPToolResult::failure(error.what());
    }
    std::vector<const SessionRecord*> kept;
    for (const auto& record : records) {
        // Overlap test with inclusive bounds, where an open session runs until now. For example, a
        // session started yesterday and still running overlaps today.
        if (record.startTime <= range.upper && record.endTime.value_or(now) >= range.lower) kept.push_back(&record);
    }
    // stable_sort keeps sessions with equal start times in storage order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SessionRecord* a, const SessionRecord* b) { return a->startTime < b->startTime; });
    if (kept.empty()) return MCPToolResult::answer(noSessions);

    const auto timeText = [&](Date date) { return DateFormat::format(date, DateFormat::Pattern::dayMinute, calendar); };
    std::string text = "## 作業セッション (" + std::to_string(kept.size()) + "件)\n\n";
    for (const auto* record : kept) {
        text += "- **" + record->taskTitle + "**\n";
        // An open session shows 進行中 instead of an end time, and its minutes come from
        // durationMinutes(now).
        text += "  " + timeText(record->startTime) + " - " + (record->endTime ? timeText(*record->endTime) : "進行中") +
                " (" + std::to_string(record->durationMinutes(now)) + "分)\n";
        for (const auto& activity : record->activities) {
            text += "  - " + activity.title;
            // An activity with an empty detail prints its title alone, with no colon.
            if (!activity.detail.empty()) text += ": " + activity.detail;
            text += "\n";
        }
        text += "\n";
    }
    return MCPToolResult::answer(MCPText::trimmed(text));
}

}  // namespace tavlen
