/*
 * Tries the accepted date forms from the most specific to the least and returns the first one that
 * parses.
 */
#include "mcp/tools/MCPParseDate.h"

#include "base/DateFormat.h"
#include "base/Iso8601.h"

namespace tavlen {

std::optional<Date> mcpParseDate(std::string_view text, const LocalCalendar& calendar) {
    if (auto zoned = Iso8601::parseInternetDateTime(text, false)) return zoned;
    if (auto local = DateFormat::parse(text, DateFormat::Pattern::dateTime, calendar)) return local;
    // A bare day becomes its first instant in calendar.
    if (auto day = DateFormat::parse(text, DateFormat::Pattern::day, calendar)) return calendar.startOfDay(*day);
    return std::nullopt;
}

}  // namespace tavlen
