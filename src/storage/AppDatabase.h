#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/DailySummary.h"
#include "model/DateRange.h"
#include "model/SessionRecord.h"
#include "model/WorkActivity.h"
#include "storage/DatabaseMigrator.h"
#include "storage/SessionOverlap.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavlen {

// The work-session database "tavlen.sqlite" and its one serial owner: every operation
// runs alone (callers on other threads wait for it) inside one read or one write
// transaction. Days follow the user's calendar from CalendarKey, the current time comes
// from NowKey and new identifiers from UuidKey, all read on the caller's thread. Operations throw SQLite::Exception for database errors, with nothing
// of the failed call written.
//
// Rows that another program left unreadable (no date text in startTime or endTime) are
// skipped by every read and left untouched; see SessionRecordRow::fromStatement.
class AppDatabase {
public:
    static constexpr const char* fileName = "tavlen.sqlite";

    // Opens (creating it and `folder` when missing) the database file in `folder`, in
    // write-ahead-log mode, and runs the migrations. Throws when that fails. The desktop
    // program opens its database in AppPaths::tavlenFolder() as it starts, before anything
    // can use it: a database that cannot be opened ends the start, never a session.
    static std::shared_ptr<AppDatabase> open(const std::filesystem::path& folder);

    // The two migrations, in order: "v1_create_tables" creates the table and its indexes;
    // "v2_migrate_json" imports the legacy session files of `folder` once.
    static DatabaseMigrator makeMigrator(const std::filesystem::path& folder);

    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The records overlapping the closed range (started at or before its end, ended at or
    // after its start or still running), or all records without a range; latest start first.
    std::vector<SessionRecord> getRecords(const std::optional<DateRange>& range);
    // The records overlapping the local day that holds `date`, both midnights included.
    std::vector<SessionRecord> getRecordsForDate(Date date);
    // Inserts the record; an identifier already present fails with the constraint error.
    void startRecord(const SessionRecord& record);
    // Sets the end of the session; an unknown identifier changes nothing and succeeds.
    void endRecord(const Uuid& id, Date endTime);

    // Appends to the session the activities whose sourceIdentifier it does not hold yet
    // (compared as WorkActivity::sourceKey); the number appended. 0 for an unknown session, which is not created.
    std::int64_t addActivities(const Uuid& sessionID, const std::vector<WorkActivity>& activities);
    // Gives each activity whose sourceIdentifier no session of the local day holds to the
    // first session (by start, then insertion) covering its timestamp, both ends included
    // and a running session's end being now; an activity no session covers gets a new
    // 15-minute free-form session of its own. The number of activities placed.
    std::int64_t addActivitiesToDate(Date date, const std::vector<WorkActivity>& activities);
    // Per local day of the records' start, the records overlapping the range summed per
    // task (lines ordered by minutes, largest first; equal totals keep the order of their
    // latest-starting record). Days without records are left out.
    std::map<Date, DailySummary> getDailySummaries(const DateRange& range);

private:
    AppDatabase(std::filesystem::path path, SQLite::Database database)
        : path_(std::move(path)), database_(std::move(database)) {}

    std::vector<SessionRecord> readRecords(const std::optional<DateRange>& range);

    std::filesystem::path path_;
    std::mutex mutex_;
    SQLite::Database database_;
    SessionOverlap overlap_;
};

}  // namespace tavlen
