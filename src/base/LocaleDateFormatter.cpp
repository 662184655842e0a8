#include "base/LocaleDateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tavlen {

LocaleDateFormatter::LocaleDateFormatter(std::string pattern, std::string locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale)) {}

std::string LocaleDateFormatter::format(Date date, const LocalCalendar& calendar) const {
    // Our own zone data decides the wall time; the formatter reads it back in UTC, so
    // that the library's zone data never disagrees with the rest of the program.
    const auto wall = calendar.components(date);
    const auto asUtc = LocalCalendar::utc().date(wall.year, wall.month, wall.day, wall.hour, wall.minute, wall.second);
    if (!asUtc) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern_), icu::Locale(locale_.c_str()), status);
    if (U_FAILURE(status)) return {};
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    icu::UnicodeString text;
    formatter.format(asUtc->unixSeconds() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace tavlen
