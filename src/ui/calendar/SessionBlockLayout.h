#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "model/SessionRecord.h"
#include "ui/calendar/DayWallTimes.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// Where and how the week timeline draws one session: pure arithmetic on the record, its
// day's list and the current time, so that the view only paints. Lengths in points; y is
// measured down from the top of the 0:00 row, x from the left edge of Monday's column.
class SessionBlockLayout {
public:
    static constexpr double pointsPerHour = 40;
    static constexpr double dayColumnWidth = 80;
    static constexpr double dayHeight = 24 * pointsPerHour;
    static constexpr double minimumHeight = 16;
    static constexpr double sharedDayWidth = 76;  // of the day column, shared by overlap columns
    static constexpr double inset = 2;            // before the first column, and between columns
    // Taller blocks (sessions over an hour) show the activity count.
    static constexpr double activityLineHeight = 40;

    struct Position {
        double yOffset = 0;
        double height = 0;
        bool operator==(const Position&) const = default;
    };
    // A session's column in its group: the sessions of a day that overlap it, directly or
    // through others. The group shares the day's width in `count` columns, as many as
    // its sessions that run at one time; no two overlapping sessions share a column.
    struct Column {
        int index = 0;
        int count = 1;
        bool operator==(const Column&) const = default;
    };
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Frame&) const = default;
    };
    enum class Color { gray, brown, mint, blue, purple, orange, pink, teal, indigo, cyan, green };

    // The start's wall time and the length; a running session lasts until `now`.
    static Position positionForRecord(const SessionRecord& record, Date now, const LocalCalendar& calendar);
    // The columns of a day's records, in the list's order. Columns are taken in order of
    // start, the list's order among equal starts, each session the first column free at
    // its start. Overlap is strict: sessions that only touch do not overlap, and one that
    // ends before it starts overlaps nothing and has a column to itself.
    static std::vector<Column> columnsForDay(const std::vector<SessionRecord>& dayRecords, Date now);
    // The blocks of a day's records in day `dayIndex` (0 for Monday), in the list's order:
    // side by side where sessions overlap, never covering one another, and always inside
    // that day's column and that day's 24 hours. `wallTimes` are those of that day.
    static std::vector<Frame> framesForDay(const std::vector<SessionRecord>& dayRecords, int dayIndex, Date now,
                                           const DayWallTimes& wallTimes);
    static bool showsActivityLine(const SessionRecord& record, Date now);
    // The same colour for the records of one task and one kind while the program runs.
    static Color colorForRecord(const SessionRecord& record);
    static std::string tooltipForRecord(const SessionRecord& record, Date now);
    // When the session was, for those who do not see where its block stands: `dayText`,
    // then the wall times "9:15 - 10:00"; the end's day is named when it is another
    // ("23:30 - 6/11 1:00"), and a running session ends "now".
    static std::string whenText(const SessionRecord& record, std::string_view dayText, const DayWallTimes& wallTimes);
};

}  // namespace tavlen
