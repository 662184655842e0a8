#pragma once

#include "base/Date.h"
#include "model/DateRange.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavlen {

// The rows of `session_record` that overlap a closed range: started at or before its
// upper bound (before it, where that bound is left out) and ended at or after its lower
// bound or still running.
//
// The index on startTime bounds the start from above; bounded so only, the query of a week
// walked every session before it, three years of them for the current week. The condition
// therefore bounds the start from below too, by what the stored sessions allow: no session
// that overlaps the range began before its lower bound less the longest session that has
// ended, nor before the earliest one still running. An assumed longest session would miss
// a longer one; this bound finds a session of any length, one left running for years
// included (which then moves the bound back to its start, costing what the query cost
// before).
//
// The rows compare as texts, and another program may have written a date in one of the
// shorter forms the rows are read in (DateFormat::parseDatabaseText), each of which begins
// with its UTC day: an end whose text sorts at or after the lower bound's lies on that
// bound's UTC day or later. So the bound is a UTC day alone, "yyyy-MM-dd", which a date
// text of any of those forms sorts before exactly when its day is earlier: the day of the
// lower bound's UTC midnight less the longest length, or the day the earliest running
// session began if that is earlier. A row the reads skip (a start or an end that is no
// date text) counts for nothing.
//
// The lengths are kept for the connection: read from the whole table by the first query,
// the writes made through this connection noted as they commit, and the table read again
// when another connection wrote the file since (PRAGMA data_version tells). Not
// thread-safe: the database's owner calls it under its lock.
class SessionOverlap {
public:
    enum class Upper { included, excluded };

    // The condition for WHERE; its parameters are those of parameters(), in their order.
    static std::string condition(Upper upper);

    // The lowest start's day, the upper bound and the lower bound of `range`, as date texts.
    // Called in the transaction of the query, so that the lengths are those of its rows.
    std::array<std::string, 3> parameters(SQLite::Database& database, const DateRange& range);

    // The row `rowid` has been written through this connection, with these times (the end
    // absent while it runs); called once its transaction has committed.
    void noteWritten(std::int64_t rowid, Date startTime, std::optional<Date> endTime);

private:
    void readTable(SQLite::Database& database);
    // Times as a read of the stored row gives them.
    void note(std::int64_t rowid, Date startTime, std::optional<Date> endTime);

    std::optional<std::int64_t> dataVersion_;  // none until the table has been read
    double longestSeconds_ = 0;
    std::unordered_map<std::int64_t, Date> runningStarts_;  // by rowid
};

}  // namespace tavlen
