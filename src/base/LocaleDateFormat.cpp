/*
 * Formats a date in the default ICU locale's medium style, in the zone the calendar names, and
 * falls back to the fixed day pattern when ICU gives no formatter.
 */
#include "base/LocaleDateFormat.h"

#include "base/DateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavlen {

std::string LocaleDateFormat::mediumDate(Date date, const LocalCalendar& calendar) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (!format) return DateFormat::format(date, DateFormat::Pattern::day, calendar);
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.zoneName())));
    icu::UnicodeString text;
    // ICU takes milliseconds since the Unix epoch.
    format->format(date.unixSeconds() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace tavlen
