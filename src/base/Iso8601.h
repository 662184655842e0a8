#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The ISO 8601 internet date-time (2025-01-15T10:30:00+09:00) and full date (2025-01-15)
// forms, read strictly: upper-case T and Z, a zone designator always, fields in range.
class Iso8601 {
public:
    // With `fractionalSeconds` a fraction of one or more digits is required
    // (10:30:00.250Z); without, a fraction is refused.
    static std::optional<Date> parseInternetDateTime(std::string_view text, bool fractionalSeconds);
    // 00:00:00 UTC of the date.
    static std::optional<Date> parseFullDate(std::string_view text);

    // The wall time of `calendar` with its offset as +hh:mm, or Z where the offset is zero;
    // with `fractionalSeconds` three digits of milliseconds, cut toward the past.
    static std::string formatInternetDateTime(Date date, const LocalCalendar& calendar, bool fractionalSeconds);
    static std::string formatFullDate(Date date, const LocalCalendar& calendar);
};

}  // namespace tavlen
