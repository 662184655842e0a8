#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "protocol/ToolArguments.h"

namespace tavlen {

// The instants from `lower` to `upper`, both included, that a report covers.
struct MCPDateRange {
    Date lower;
    Date upper;

    // A start date after the end date gives a range that holds nothing.
    bool isEmpty() const { return lower > upper; }
    bool contains(Date date) const { return lower <= date && date <= upper; }

    // From the start of the day of `date` to the start of the next day.
    static MCPDateRange day(Date date, const LocalCalendar& calendar);

    // The range the arguments "date", "start_date" and "end_date" choose, `fallback` when
    // they choose none: a usable start and end pair first, then "date", then "start_date"
    // alone. A text that is no date falls back without trying the next argument; an
    // "end_date" alone is never used.
    static MCPDateRange fromArguments(const ToolArguments& arguments, const MCPDateRange& fallback,
                                      const LocalCalendar& calendar);
};

}  // namespace tavlen
