#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <string>

namespace tavlen {

// Dates in a locale's own words, by a pattern of the Unicode date format ("E" gives the
// short weekday name: 月 in ja_JP). The wall time is the calendar's; the locale only
// names it.
class LocaleDateFormatter {
public:
    LocaleDateFormatter(std::string pattern, std::string locale);

    const std::string& pattern() const { return pattern_; }
    const std::string& locale() const { return locale_; }

    // The empty text when the locale cannot format the date.
    std::string format(Date date, const LocalCalendar& calendar) const;

    bool operator==(const LocaleDateFormatter&) const = default;

private:
    std::string pattern_;
    std::string locale_;
};

}  // namespace tavlen
