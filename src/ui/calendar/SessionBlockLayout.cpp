#include "ui/calendar/SessionBlockLayout.h"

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

// The texts of a week's blocks are written in place: thousands of them, each built of
// short parts.
template <typename Integer>
std::string& appendNumber(std::string& text, Integer number) {
    char digits[24];
    return text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

Layout::Position Layout::positionForRecord(const SessionRecord& record, Date now, const LocalCalendar& calendar) {
    const auto start = calendar.components(record.startTime);
    const double yOffset = std::max(0.0, pointsFor(start.hour * 60.0 + start.minute));
    const double height = std::max(minimumHeight, pointsFor(static_cast<double>(record.durationMinutes(now))));
    return {yOffset, height};
}

Layout::OverlapInfo Layout::calculateOverlap(const SessionRecord& record, const std::vector<SessionRecord>& dayRecords,
                                             Date now) {
    const Date end = endOf(record, now);
    std::vector<const SessionRecord*> overlapping;
    for (const auto& other : dayRecords) {
        if (record.startTime < endOf(other, now) && end > other.startTime) overlapping.push_back(&other);
    }
    std::stable_sort(overlapping.begin(), overlapping.end(),
                     [](const SessionRecord* a, const SessionRecord* b) { return a->startTime < b->startTime; });
    const auto self = std::find_if(overlapping.begin(), overlapping.end(),
                                   [&](const SessionRecord* other) { return other->id == record.id; });
    return {self == overlapping.end() ? 0 : static_cast<int>(self - overlapping.begin()),
            static_cast<int>(overlapping.size())};
}

Layout::Frame Layout::frameForRecord(const SessionRecord& record, int dayIndex,
                                     const std::vector<SessionRecord>& dayRecords, Date now,
                                     const LocalCalendar& calendar) {
    const auto position = positionForRecord(record, now, calendar);
    const auto overlap = calculateOverlap(record, dayRecords, now);
    // A session that ends before it starts overlaps nothing, not even itself: one column.
    const int count = std::max(overlap.overlapCount, 1);
    const int index = std::clamp(overlap.overlapIndex, 0, count - 1);
    const double columnWidth = std::max(sharedDayWidth / count, minimumColumnWidth);
    // Columns that would run on into the next day are drawn closer together instead,
    // each covering part of the one before, so that a day's blocks stay in its column.
    const double step =
        count * columnWidth <= sharedDayWidth ? columnWidth : (sharedDayWidth - columnWidth) / (count - 1);
    // A session running past midnight is cut at the end of its day; the last minutes of a
    // day keep the minimum height by moving up.
    const double y = std::min(position.yOffset, dayHeight - minimumHeight);
    const double height = std::min(position.height, dayHeight - y);
    return {dayIndex * dayColumnWidth + step * index + inset, y, columnWidth - inset, height};
}

bool Layout::showsActivityLine(const SessionRecord& record, Date now, const LocalCalendar& calendar) {
    return !record.activities.empty() && positionForRecord(record, now, calendar).height > activityLineHeight;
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

}  // namespace tavlen
