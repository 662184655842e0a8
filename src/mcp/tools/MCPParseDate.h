#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <optional>
#include <string_view>

namespace tavlen {

// The dates and times the server's tools accept, tried in this order: a date-time with
// its zone (2024-05-01T09:30:00+09:00, or Z), a wall time of `calendar`
// (2024-05-01T09:30:00), and a day (2024-05-01, its first instant in `calendar`).
std::optional<Date> mcpParseDate(std::string_view text, const LocalCalendar& calendar);

}  // namespace tavlen
