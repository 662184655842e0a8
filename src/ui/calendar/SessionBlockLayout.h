#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "model/SessionRecord.h"

#include <string>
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
    static constexpr double minimumColumnWidth = 35;
    static constexpr double inset = 2;
    // Taller blocks (sessions over an hour) show the activity count.
    static constexpr double activityLineHeight = 40;

    struct Position {
        double yOffset = 0;
        double height = 0;
        bool operator==(const Position&) const = default;
    };
    struct OverlapInfo {
        int overlapIndex = 0;  // among the records overlapping this one, by start
        int overlapCount = 0;  // those records, itself included
        bool operator==(const OverlapInfo&) const = default;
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
    // Overlap is decided against the record alone, strictly: sessions that only touch do
    // not overlap.
    static OverlapInfo calculateOverlap(const SessionRecord& record, const std::vector<SessionRecord>& dayRecords,
                                        Date now);
    // The block of the record in day `dayIndex` (0 for Monday), always inside that day's
    // column and that day's 24 hours.
    static Frame frameForRecord(const SessionRecord& record, int dayIndex, const std::vector<SessionRecord>& dayRecords,
                                Date now, const LocalCalendar& calendar);
    static bool showsActivityLine(const SessionRecord& record, Date now, const LocalCalendar& calendar);
    // The same colour for the records of one task and one kind while the program runs.
    static Color colorForRecord(const SessionRecord& record);
    static std::string tooltipForRecord(const SessionRecord& record, Date now);
};

}  // namespace tavlen
