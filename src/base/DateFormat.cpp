#include "base/DateFormat.h"

#include <date/date.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tavlen {
namespace {

// The patterns in the Unicode date-field notation; format and parse both walk them.
std::string_view patternText(DateFormat::Pattern pattern) {
    switch (pattern) {
        case DateFormat::Pattern::dateTimeMillis:
            return "yyyy-MM-dd HH:mm:ss.SSS";
        case DateFormat::Pattern::day:
            return "yyyy-MM-dd";
        case DateFormat::Pattern::dayMinute:
            return "yyyy-MM-dd HH:mm";
        case DateFormat::Pattern::hourMinute:
            return "HH:mm";
        case DateFormat::Pattern::slashDay:
            return "yyyy/M/d";
        case DateFormat::Pattern::monthDay:
            return "M/d";
        case DateFormat::Pattern::dateTime:
            return "yyyy-MM-dd'T'HH:mm:ss";
        case DateFormat::Pattern::weekdayName:
            return "EEEE";
    }
    return "";
}

constexpr std::array<std::string_view, 7> weekdayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                          "Friday", "Saturday", "Sunday"};

// One token of a pattern: a run of one field letter, or literal text.
struct Token {
    char field = 0;  // 0 for a literal
    std::size_t width = 0;
    std::string_view literal;
};

// Splits off the next token of `pattern`, starting at `pos`.
Token nextToken(std::string_view pattern, std::size_t& pos) {
    const char c = pattern[pos];
    if (c == '\'') {
        const std::size_t end = pattern.find('\'', pos + 1);
        Token token{.field = 0, .width = 0, .literal = pattern.substr(pos + 1, end - pos - 1)};
        pos = end + 1;
        return token;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        std::size_t end = pos;
        while (end < pattern.size() && pattern[end] == c) ++end;
        Token token{.field = c, .width = end - pos, .literal = {}};
        pos = end;
        return token;
    }
    ++pos;
    return Token{.field = 0, .width = 0, .literal = pattern.substr(pos - 1, 1)};
}

// An instant cut to whole milliseconds toward the past: the whole seconds as a Date and
// the milliseconds after them.
struct WholeMilliseconds {
    Date wholeSeconds;
    int milliseconds;
};

WholeMilliseconds cutToMilliseconds(Date date) {
    const double seconds = date.secondsSinceReferenceDate();
    // Beyond the calendar's years (or NaN) there is nothing to cut: the calendar clamps.
    if (!(std::fabs(seconds) < 1e13)) return {date, 0};
    double whole = std::floor(seconds);
    // A text read back gives the nearest double, which may lie a hair below the written
    // millisecond; allow for the double's own resolution (and at least a microsecond).
    const double resolution = std::nextafter(std::fabs(seconds), INFINITY) - std::fabs(seconds);
    const double tolerance = std::max(1e-3, resolution * 1000);
    int milliseconds = static_cast<int>(std::floor((seconds - whole) * 1000 + tolerance));
    if (milliseconds >= 1000) {
        whole += 1;
        milliseconds -= 1000;
    }
    return {Date(whole), milliseconds};
}

void appendNumber(std::string& out, long long value, std::size_t width) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%0*lld", static_cast<int>(width), value);
    out.append(buffer, static_cast<std::size_t>(length));
}

// Reads `minDigits` to `maxDigits` ASCII digits at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits, int& value) {
    std::size_t count = 0;
    value = 0;
    while (count < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= minDigits;
}

// The form databaseText writes, read without walking its pattern: the database reads one
// or two per row. The same fields as parse reads, and the same instant.
std::optional<Date> parseWrittenDatabaseText(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss.SSS
    if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.') {
        return std::nullopt;
    }
    bool digits = true;
    const auto number = [&](std::size_t at, std::size_t width) {
        int value = 0;
        for (std::size_t index = at; index < at + width; ++index) {
            const unsigned digit = static_cast<unsigned char>(text[index]) - unsigned{'0'};
            digits = digits && digit < 10;
            value = value * 10 + static_cast<int>(digit);
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
              minute = number(14, 2), second = number(17, 2), milliseconds = number(20, 3);
    if (!digits) return std::nullopt;
    // LocalCalendar::date's checks and arithmetic, for UTC, where no zone is involved.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                   date::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    const long long unixSeconds = static_cast<long long>(date::sys_days{ymd}.time_since_epoch().count()) * 86400 +
                                  hour * 3600LL + minute * 60LL + second;
    return Date::fromUnix(static_cast<double>(unixSeconds)) + milliseconds / 1000.0;
}

}  // namespace

std::string DateFormat::format(Date date, Pattern pattern, const LocalCalendar& calendar) {
    auto cut = cutToMilliseconds(date);
    auto parts = calendar.components(cut.wholeSeconds);
    // Instants beyond four-digit years are written as the first or last representable
    // one, so every text keeps the layout that reads back and sorts.
    if (parts.year > 9999 || parts.year < 0) {
        const bool late = parts.year > 9999;
        const auto edge = late ? calendar.date(9999, 12, 31, 23, 59, 59) : calendar.date(0, 1, 1);
        cut = {edge.value_or(date), late ? 999 : 0};
        parts = calendar.components(cut.wholeSeconds);
    }
    const std::string_view text = patternText(pattern);
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Token token = nextToken(text, pos);
        switch (token.field) {
            case 0:
                out += token.literal;
                break;
            case 'y':
                appendNumber(out, parts.year, token.width);
                break;
            case 'M':
                appendNumber(out, parts.month, token.width);
                break;
            case 'd':
                appendNumber(out, parts.day, token.width);
                break;
            case 'H':
                appendNumber(out, parts.hour, token.width);
                break;
            case 'm':
                appendNumber(out, parts.minute, token.width);
                break;
            case 's':
                appendNumber(out, static_cast<long long>(parts.second), token.width);
                break;
            case 'S':
                appendNumber(out, cut.milliseconds, token.width);
                break;
            case 'E':
                out += weekdayNames[(parts.weekday + 6) % 7];
                break;
        }
    }
    return out;
}

std::optional<Date> DateFormat::parse(std::string_view text, Pattern pattern, const LocalCalendar& calendar) {
    const std::string_view format = patternText(pattern);
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, milliseconds = 0;
    std::size_t at = 0;
    for (std::size_t pos = 0; pos < format.size();) {
        const Token token = nextToken(format, pos);
        if (token.field == 0) {
            if (text.substr(at, token.literal.size()) != token.literal) return std::nullopt;
            at += token.literal.size();
            continue;
        }
        // One-letter fields take one or two digits, the others exactly their width.
        const std::size_t maxDigits = token.width == 1 ? 2 : token.width;
        int* field = nullptr;
        switch (token.field) {
            case 'y':
                field = &year;
                break;
            case 'M':
                field = &month;
                break;
            case 'd':
                field = &day;
                break;
            case 'H':
                field = &hour;
                break;
            case 'm':
                field = &minute;
                break;
            case 's':
                field = &second;
                break;
            case 'S':
                field = &milliseconds;
                break;
            default:
                return std::nullopt;  // names are written, never read
        }
        if (!readNumber(text, at, token.width, maxDigits, *field)) return std::nullopt;
    }
    if (at != text.size() || year < 0 || month < 0 || day < 0) return std::nullopt;
    const auto instant =
        calendar.date(year, static_cast<unsigned>(month), static_cast<unsigned>(day), hour, minute, second);
    if (!instant) return std::nullopt;
    return *instant + milliseconds / 1000.0;
}

std::string DateFormat::databaseText(Date date) { return format(date, Pattern::dateTimeMillis, LocalCalendar::utc()); }

std::optional<Date> DateFormat::parseDatabaseText(std::string_view text) {
    // What this program writes; everything else (and a wrong date in this form, which the
    // walk refuses too) takes the walk through the patterns.
    if (const auto date = parseWrittenDatabaseText(text)) return date;
    const auto utc = LocalCalendar::utc();
    if (text.size() > 10 && text[10] == 'T') {
        std::string spaced(text);
        spaced[10] = ' ';
        return parseDatabaseText(spaced);
    }
    for (const auto pattern : {Pattern::dateTimeMillis, Pattern::day, Pattern::dayMinute}) {
        if (auto date = parse(text, pattern, utc)) return date;
    }
    // yyyy-MM-dd HH:mm:ss has no pattern of its own: it is the millisecond form cut short.
    if (text.size() == 19) return parse(std::string(text) + ".000", Pattern::dateTimeMillis, utc);
    return std::nullopt;
}

}  // namespace tavlen
