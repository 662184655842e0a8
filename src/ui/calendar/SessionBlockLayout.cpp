#include "ui/calendar/SessionBlockLayout.h"

#include "base/DateFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <string_view>

namespace tavlen {
namespace {

using Layout = SessionBlockLayout;

Date endOf(const SessionRecord& record, Date now) { return record.endTime.value_or(now); }

double pointsFor(double minutes) { return minutes / 60 * Layout::pointsPerHour; }

double heightFor(const SessionRecord& record, Date now) {
    return std::max(Layout::minimumHeight, pointsFor(static_cast<double>(record.durationMinutes(now))));
}

Layout::Position position(const SessionRecord& record, const LocalDateTime& start, Date now) {
    return {std::max(0.0, pointsFor(start.hour * 60.0 + start.minute)), heightFor(record, now)};
}

// The texts of a week's blocks are written in place: thousands of them, each built of
// short parts.
template <typename Integer>
std::string& appendNumber(std::string& text, Integer number) {
    char digits[24];
    return text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// "9:05", as the hour rows are labelled.
void appendClock(std::string& text, const LocalDateTime& wall) {
    char digits[16];
    char* end = std::to_chars(digits, digits + 8, wall.hour).ptr;
    *end++ = ':';
    if (wall.minute < 10) *end++ = '0';
    text.append(digits, std::to_chars(end, digits + sizeof digits, wall.minute).ptr);
}

}  // namespace

Layout::Position Layout::positionForRecord(const SessionRecord& record, Date now, const LocalCalendar& calendar) {
    return position(record, calendar.components(record.startTime), now);
}

std::vector<Layout::Column> Layout::columnsForDay(const std::vector<SessionRecord>& dayRecords, Date now) {
    std::vector<Column> columns(dayRecords.size());
    std::vector<std::size_t> byStart(dayRecords.size());
    for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return dayRecords[a].startTime < dayRecords[b].startTime; });
    // One sweep in order of start: a group closes when a session starts at or after the
    // latest end in it, and then every member learns the group's column count.
    std::vector<std::size_t> group;
    std::vector<Date> columnEnds;  // the end of the last session in each column of the group
    Date groupEnd{};
    const auto closeGroup = [&] {
        for (const auto member : group) columns[member].count = static_cast<int>(columnEnds.size());
        group.clear();
        columnEnds.clear();
    };
    for (const auto i : byStart) {
        const Date start = dayRecords[i].startTime;
        const Date end = endOf(dayRecords[i], now);
        if (!(end > start)) continue;  // the default: a column of its own
        if (!group.empty() && !(start < groupEnd)) closeGroup();
        const auto free = std::find_if(columnEnds.begin(), columnEnds.end(), [&](Date e) { return !(start < e); });
        columns[i].index = static_cast<int>(free - columnEnds.begin());
        if (free == columnEnds.end()) {
            columnEnds.push_back(end);
        } else {
            *free = end;
        }
        groupEnd = group.empty() ? end : std::max(groupEnd, end);
        group.push_back(i);
    }
    closeGroup();
    return columns;
}

std::vector<Layout::Frame> Layout::framesForDay(const std::vector<SessionRecord>& dayRecords, int dayIndex, Date now,
                                                const DayWallTimes& wallTimes) {
    const auto columns = columnsForDay(dayRecords, now);
    std::vector<Frame> frames;
    frames.reserve(dayRecords.size());
    for (std::size_t i = 0; i < dayRecords.size(); ++i) {
        const auto [yOffset, blockHeight] = position(dayRecords[i], wallTimes.components(dayRecords[i].startTime), now);
        const double columnWidth = sharedDayWidth / columns[i].count;
        // Blocks stand 2 points apart; in columns narrower than 4 points (more than 38
        // sessions at once) half the column, so that no block vanishes.
        const double gap = std::min(inset, columnWidth / 2);
        // A session running past midnight is cut at the end of its day; the last minutes
        // of a day keep the minimum height by moving up.
        const double y = std::min(yOffset, dayHeight - minimumHeight);
        const double height = std::min(blockHeight, dayHeight - y);
        frames.push_back(
            {dayIndex * dayColumnWidth + inset + columnWidth * columns[i].index, y, columnWidth - gap, height});
    }
    return frames;
}

bool Layout::showsActivityLine(const SessionRecord& record, Date now) {
    return !record.activities.empty() && heightFor(record, now) > activityLineHeight;
}

Layout::Color Layout::colorForRecord(const SessionRecord& record) {
    static constexpr std::array freeForm{Color::gray, Color::brown, Color::mint};
    static constexpr std::array pomodoro{Color::blue, Color::purple, Color::orange, Color::pink,
                                         Color::teal, Color::indigo, Color::cyan,   Color::green};
    const bool isPomodoro = record.sessionType.isPomodoro();
    if (!record.taskID) return isPomodoro ? pomodoro.front() : freeForm.front();
    // The identifier's bytes, not its text: writing the text out took as long as the rest
    // of the block's layout.
    const auto& bytes = record.taskID->bytes();
    const std::size_t hash =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return isPomodoro ? pomodoro[hash % pomodoro.size()] : freeForm[hash % freeForm.size()];
}

std::string Layout::tooltipForRecord(const SessionRecord& record, Date now) {
    const auto& activities = record.activities;
    std::string text;
    text.reserve(record.taskTitle.size() + 40);  // room for the first line
    appendNumber(text.append(record.taskTitle).append(" ("), record.durationMinutes(now)).append("min)");
    if (const auto* pomodoro = record.sessionType.asPomodoro()) {
        appendNumber(text.append(" [Pomodoro "), pomodoro->focusMinutes).append("min]");
    } else {
        text.append(" [FreeForm]");
    }
    if (activities.empty()) return text;
    appendNumber(text.append("\n活動: "), activities.size()).append("件");
    for (std::size_t i = 0; i < activities.size() && i < 3; ++i) text.append("\n  • ").append(activities[i].title);
    if (activities.size() > 3) appendNumber(text.append("\n  ...他"), activities.size() - 3).append("件");
    return text;
}

std::string Layout::whenText(const SessionRecord& record, std::string_view dayText, const DayWallTimes& wallTimes) {
    const auto start = wallTimes.components(record.startTime);
    std::string text;
    text.reserve(dayText.size() + 24);
    appendClock(text.append(dayText).append(" "), start);
    text.append(" - ");
    if (!record.endTime) return text.append("now");
    const auto end = wallTimes.components(*record.endTime);
    if (end.year != start.year || end.month != start.month || end.day != start.day) {
        text.append(DateFormat::format(*record.endTime, DateFormat::Pattern::monthDay, wallTimes.calendar()))
            .append(" ");
    }
    appendClock(text, end);
    return text;
}

}  // namespace tavlen
