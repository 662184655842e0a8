#include "storage/SessionOverlap.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "storage/SessionRecordRow.h"

#include <algorithm>

namespace tavlen {
namespace {

// An instant as the row that stores it reads back: to the millisecond, within the years
// a date text can hold.
Date asStored(Date date) {
    return DateFormat::parseDatabaseText(DateFormat::databaseText(date)).value_or(date);
}

}  // namespace

std::string SessionOverlap::condition(Upper upper) {
    return std::string("startTime >= ? AND startTime ") + (upper == Upper::included ? "<=" : "<") +
           " ? AND (endTime >= ? OR endTime IS NULL)";
}

std::array<std::string, 3> SessionOverlap::parameters(SQLite::Database& database, const DateRange& range) {
    // Also begins the transaction's reading, so that the version is that of the rows read.
    const std::int64_t version = database.execAndGet("PRAGMA data_version").getInt64();
    if (version != dataVersion_) {
        readTable(database);
        dataVersion_ = version;
    }
    const auto utc = LocalCalendar::utc();
    Date lowest = utc.startOfDay(range.lowerBound) - longestSeconds_;
    for (const auto& [rowid, start] : runningStarts_) lowest = std::min(lowest, start);
    return {DateFormat::format(lowest, DateFormat::Pattern::day, utc), DateFormat::databaseText(range.upperBound),
            DateFormat::databaseText(range.lowerBound)};
}

void SessionOverlap::noteWritten(std::int64_t rowid, Date startTime, std::optional<Date> endTime) {
    // Before the first query nothing is kept: that query reads the row with the others.
    if (!dataVersion_) return;
    note(rowid, asStored(startTime), endTime ? std::optional(asStored(*endTime)) : std::nullopt);
}

void SessionOverlap::readTable(SQLite::Database& database) {
    dataVersion_.reset();
    longestSeconds_ = 0;
    runningStarts_.clear();
    SQLite::Statement query(database, "SELECT rowid, startTime, endTime FROM session_record");
    while (query.executeStep()) {
        Date start;
        std::optional<Date> end;
        if (SessionRecordRow::readTimes(query, 1, start, end)) note(query.getColumn(0).getInt64(), start, end);
    }
}

void SessionOverlap::note(std::int64_t rowid, Date startTime, std::optional<Date> endTime) {
    if (!endTime) {
        runningStarts_[rowid] = startTime;
        return;
    }
    runningStarts_.erase(rowid);
    longestSeconds_ = std::max(longestSeconds_, *endTime - startTime);
}

}  // namespace tavlen
