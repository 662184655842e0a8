#pragma once

#include "base/Date.h"
#include "model/SessionRecord.h"
#include "model/SessionType.h"
#include "model/WorkActivity.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace tavlen {

// A session as it lies in the table `session_record`: identifiers as upper-case UUID
// text, dates as UTC text "yyyy-MM-dd HH:mm:ss.SSS" (so texts sort like instants), the
// session type and the activities as JSON text.
struct SessionRecordRow {
    std::string id;
    std::optional<std::string> taskID = std::nullopt;
    std::string taskTitle;
    Date startTime;
    std::optional<Date> endTime = std::nullopt;
    std::string sessionType;
    std::vector<WorkActivity> activities;

    // The seven columns in table order, for SELECT and INSERT.
    static constexpr const char* columns = "id, taskID, taskTitle, startTime, endTime, sessionType, activities";

    static SessionRecordRow fromRecord(const SessionRecord& record);

    // The row at the statement's cursor, whose first seven result columns are `columns`.
    // Lenient about what another program may have written: NULL or non-text in a text
    // column reads as the empty text, text that is not UTF-8 is mended with U+FFFD. A row
    // whose startTime, or non-NULL endTime, is no date text cannot be placed in time and
    // gives none: the callers skip it and leave it as it is.
    static std::optional<SessionRecordRow> fromStatement(SQLite::Statement& statement);

    // The five columns a day's summary reads, in this order, for SELECT.
    static constexpr const char* summaryColumns = "taskID, taskTitle, startTime, endTime, sessionType";
    // Reads the row at the cursor of a query of `summaryColumns` into `record`: the fields
    // a summary needs, read as fromStatement and toRecord read them, without a copy of what
    // the summary does not keep; id and activities are left as they are. False, with the
    // fields unspecified, for a row fromStatement skips. `record` is meant to be reused.
    // Takes the C API's statement: SQLiteCpp's columns each share the statement's
    // ownership, two atomic operations per value, which the summary of a year reads by
    // the hundred thousand.
    static bool readSummaryFields(sqlite3_stmt* statement, SessionRecord& record);
    // The start and the end (absent while it runs) in the result columns `column` and
    // `column + 1` at the cursor, read as fromStatement reads them; false, with the times
    // unspecified, for a row it skips.
    static bool readTimes(SQLite::Statement& statement, int column, Date& startTime, std::optional<Date>& endTime);

    // Binds the seven columns to the parameters 1 to 7. Throws JsonError when an
    // activity's timestamp cannot be written as JSON (NaN, infinity).
    void bind(SQLite::Statement& statement) const;

    // Never fails: a session type that does not decode falls back by the text, an id
    // that is no UUID gets a fresh one (from UuidKey) and a taskID that is none is absent.
    SessionRecord toRecord() const;

    // "freeForm" in double quotes, or {"pomodoro":{"focusMinutes":25,"breakType":"short"}}.
    static std::string sessionTypeText(const SessionType& type);
    static SessionType decodeSessionType(std::string_view text);
    // Compact JSON array of the activities; throws JsonError as bind.
    static std::string activitiesText(const std::vector<WorkActivity>& activities);
    // The activities of a column text; text that is not an array of activities gives none.
    static std::vector<WorkActivity> decodeActivities(std::string_view text);
};

}  // namespace tavlen
