#include "base/Iso8601.h"

#include "base/DateFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavlen {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at `pos`, at most `max`.
std::optional<int> twoDigits(std::string_view text, std::size_t pos, int max) {
    if (pos + 2 > text.size() || !isDigit(text[pos]) || !isDigit(text[pos + 1])) return std::nullopt;
    const int value = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Date> Iso8601::parseInternetDateTime(std::string_view text, bool fractionalSeconds) {
    constexpr std::size_t dateTimeLength = 19;  // 2025-01-15T10:30:00
    if (text.size() < dateTimeLength) return std::nullopt;
    // The date and time fields read as UTC; the zone designator then shifts them.
    auto date = DateFormat::parse(text.substr(0, dateTimeLength), DateFormat::Pattern::dateTime, LocalCalendar::utc());
    if (!date) return std::nullopt;

    std::size_t pos = dateTimeLength;
    const bool hasFraction = pos < text.size() && text[pos] == '.';
    if (hasFraction != fractionalSeconds) return std::nullopt;
    if (hasFraction) {
        ++pos;
        const std::size_t start = pos;
        // Nine digits reach nanoseconds, finer than a Date holds; later digits are skipped.
        long long numerator = 0;
        long long denominator = 1;
        while (pos < text.size() && isDigit(text[pos])) {
            if (pos - start < 9) {
                numerator = numerator * 10 + (text[pos] - '0');
                denominator *= 10;
            }
            ++pos;
        }
        if (pos == start) return std::nullopt;
        *date = *date + static_cast<double>(numerator) / static_cast<double>(denominator);
    }

    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        const auto hours = twoDigits(text, pos + 1, 23);
        const auto minutes = twoDigits(text, pos + 4, 59);
        if (!hours || !minutes || text[pos + 3] != ':') return std::nullopt;
        *date = *date - sign * (*hours * 3600.0 + *minutes * 60.0);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    return date;
}

std::optional<Date> Iso8601::parseFullDate(std::string_view text) {
    return DateFormat::parse(text, DateFormat::Pattern::day, LocalCalendar::utc());
}

std::string Iso8601::formatInternetDateTime(Date date, const LocalCalendar& calendar, bool fractionalSeconds) {
    // An offset is written in whole minutes; the wall time is shifted by that same
    // rounded offset so the text names exactly the instant (old local mean times have
    // offsets in seconds).
    const long long offsetMinutes = std::llround(static_cast<double>(calendar.utcOffsetSeconds(date)) / 60.0);
    const Date wall = date + static_cast<double>(offsetMinutes * 60);
    std::string text = DateFormat::format(wall, DateFormat::Pattern::dateTimeMillis, LocalCalendar::utc());
    text[text.find(' ')] = 'T';
    if (!fractionalSeconds) text.erase(text.rfind('.'));
    if (offsetMinutes == 0) {
        text += 'Z';
    } else {
        const long long magnitude = std::llabs(offsetMinutes);
        char zone[48];
        std::snprintf(zone, sizeof zone, "%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                      magnitude % 60);
        text += zone;
    }
    return text;
}

std::string Iso8601::formatFullDate(Date date, const LocalCalendar& calendar) {
    return DateFormat::format(date, DateFormat::Pattern::day, calendar);
}

}  // namespace tavlen
