#include "clients/git/GitLog.h"

#include "base/Iso8601.h"
#include "base/UnicodeText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace tavlen {
namespace {

// Starts every header line. git quotes a path holding a control character, so no path
// line can start with it, whatever "|", line breaks or bytes the name holds.
constexpr char headerMark = '\x1e';
constexpr std::size_t headerFields = 5;

// The local wall time and offset of `date` as git reads them: 2025-06-09T00:00:00+09:00.
std::string gitTime(Date date, const LocalCalendar& calendar) {
    return Iso8601::formatInternetDateTime(date, calendar, false);
}

std::vector<std::string_view> splitAtBars(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

// The whole field as a finite number of seconds; none for anything else.
std::optional<double> seconds(std::string_view field) {
    double value = 0;
    const auto* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The fields from `first` on, joined again by the bars they were split at.
std::string rejoined(const std::vector<std::string_view>& fields, std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        if (i > first) text.push_back('|');
        text.append(fields[i]);
    }
    return text;
}

struct Pending {
    std::string hash;
    std::string shortHash;
    std::string author;
    std::string message;
    std::optional<Date> date;
    std::vector<std::string> files;

    void flushInto(std::vector<GitCommit>& commits) const {
        if (hash.empty() || !date) return;
        commits.push_back(GitCommit{hash, shortHash, message, author, *date, files});
    }

    void readHeader(const std::vector<std::string_view>& fields) {
        files.clear();
        if (fields.size() < headerFields) {
            hash.clear();
            return;
        }
        hash = std::string(fields[0]);
        shortHash = std::string(fields[1]);
        constexpr std::size_t authorField = 2;
        for (std::size_t time = authorField + 1; time < fields.size(); ++time) {
            if (const auto read = seconds(fields[time])) {
                author = rejoined(fields, authorField, time);
                date = Date::fromUnix(*read);
                message = rejoined(fields, time + 1, fields.size());
                return;
            }
        }
        // No time at all: the fields as they stand, and the date of the header before.
        author = std::string(fields[authorField]);
        message = rejoined(fields, authorField + 2, fields.size());
    }
};

}  // namespace

std::vector<std::string> GitLog::arguments(Date since, Date until, const LocalCalendar& calendar) {
    const auto end = calendar.nextDay(until).value_or(until);
    return {"log", "--since=" + gitTime(calendar.startOfDay(since), calendar), "--until=" + gitTime(end, calendar),
            "--pretty=format:%x1e%H|%h|%an|%ct|%s", "--name-only"};
}

std::vector<GitCommit> GitLog::parse(std::string_view output) {
    std::vector<GitCommit> commits;
    Pending pending;
    std::size_t start = 0;
    while (start <= output.size()) {
        auto end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        const auto line = output.substr(start, end - start);
        start = end + 1;
        // Blanks only place a line; a path keeps them, as git leaves a name's spaces unquoted.
        const auto trimmed = UnicodeText::trimmed(line, UnicodeText::Blanks::spaces);
        if (trimmed.empty()) continue;
        if (trimmed.front() == headerMark) {
            pending.flushInto(commits);
            pending.readHeader(splitAtBars(trimmed.substr(1)));
        } else if (!pending.hash.empty()) {
            pending.files.emplace_back(line);
        }
    }
    pending.flushInto(commits);
    return commits;
}

}  // namespace tavlen
