/*
 * Turns calendar days into report ranges. Each range starts at the start of its first day and ends
 * at the start of the day after its last, and every date is parsed with mcpParseDate against the
 * same LocalCalendar.
 */
#include "mcp/tools/MCPDateRange.h"

#include "mcp/tools/MCPParseDate.h"

namespace tavlen {

MCPDateRange MCPDateRange::day(Date date, const LocalCalendar& calendar) {
    const Date start = calendar.startOfDay(date);
    return MCPDateRange{start, calendar.addingDays(start, 1)};
}

MCPDateRange MCPDateRange::fromArguments(const ToolArguments& arguments, const MCPDateRange& fallback,
                                         const LocalCalendar& calendar) {
    const auto startText = arguments.optionalString("start_date");
    const auto endText = arguments.optionalString("end_date");
    // If either text of the pair fails to parse, the pair is dropped and "date" is tried next;
    // after that, "start_date" alone is used.
    if (startText && endText) {
        const auto start = mcpParseDate(*startText, calendar);
        const auto end = mcpParseDate(*endText, calendar);
        if (start && end) {
            // With days D and E, lower is the start of D and upper is the start of the day after
            // E. If D is day 5 and E is day 3, upper is the start of day 4, before lower, so
            // isEmpty is true.
            return MCPDateRange{calendar.startOfDay(*start), calendar.addingDays(calendar.startOfDay(*end), 1)};
        }
    }
    if (const auto dateText = arguments.optionalString("date")) {
        const auto date = mcpParseDate(*dateText, calendar);
        return date ? day(*date, calendar) : fallback;
    }
    if (startText) {
        const auto start = mcpParseDate(*startText, calendar);
        return start ? day(*start, calendar) : fallback;
    }
    return fallback;
}

}  // namespace tavlen
