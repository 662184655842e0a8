#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <optional>
#include <string_view>

namespace tavlen {

// The dates that models and clients write into tool arguments, tried in this order: an
// internet date-time with fractional seconds (2025-01-15T10:30:00.250+09:00), one without
// (2025-01-15T10:30:00Z), a wall time of `calendar` without a zone (2025-01-15T10:30:00),
// and a day alone (2025-01-15), read as the start of that day in `calendar`.
class DateArgument {
public:
    static std::optional<Date> parse(std::string_view text, const LocalCalendar& calendar);
};

}  // namespace tavlen
