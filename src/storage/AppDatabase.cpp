/*
 * Stores work sessions in one SQLite table and serves them to the rest of the program. open
 * prepares the file (WAL mode, then migrations); each database operation then takes mutex_, opens
 * one read (DEFERRED) or write (IMMEDIATE) transaction, runs its statements and commits. Range
 * reads are built by rangeSQL from the overlap condition and the parameters of overlap_, and rows
 * are decoded through SessionRecordRow, which skips rows it cannot read. Rowids and times of
 * inserted or re-ended rows reach overlap_.noteWritten only after the commit, so a rolled-back
 * write is never noted.
 */
#include "storage/AppDatabase.h"

#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/StandardDependencies.h"
#include "model/Saturating.h"
#include "storage/LegacySessionImport.h"
#include "storage/SessionRecordRow.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavlen {
namespace {

// While another connection holds the write lock, a call waits up to 5 seconds before failing with
// SQLITE_BUSY.
constexpr int busyTimeoutMilliseconds = 5000;
// Length of the session addActivitiesToDate creates for an activity that no session covers: 15 ×
// 60 = 900 seconds.
constexpr double createdSessionSeconds = 15 * 60;

// The full-row select that addActivities and addActivitiesToDate complete with a WHERE clause; its
// column list is the one insertRow binds.
const std::string selectRows = std::string("SELECT ") + SessionRecordRow::columns + " FROM session_record";

// Run by the first migration only; besides the table it indexes startTime, by which every range
// read orders, and taskID.
void createTables(SQLite::Database& database) {
    database.exec(
        "CREATE TABLE \"session_record\" ("
        "\"id\" TEXT PRIMARY KEY, "
        "\"taskID\" TEXT, "
        "\"taskTitle\" TEXT NOT NULL, "
        "\"startTime\" DATETIME NOT NULL, "
        "\"endTime\" DATETIME, "
        "\"sessionType\" TEXT NOT NULL, "
        "\"activities\" TEXT NOT NULL DEFAULT '[]')");
    database.exec("CREATE INDEX \"session_record_startTime\" ON \"session_record\"(\"startTime\")");
    database.exec("CREATE INDEX \"session_record_taskID\" ON \"session_record\"(\"taskID\")");
}

// The readable rows of a prepared query, in its order.
std::vector<SessionRecordRow> fetchRows(SQLite::Statement& query) {
    std::vector<SessionRecordRow> rows;
    // Rows that fromStatement cannot read come back empty and are dropped, so the result may be
    // shorter than the set of matched rows.
    while (query.executeStep()) {
        if (auto row = SessionRecordRow::fromStatement(query)) rows.push_back(std::move(*row));
    }
    return rows;
}

// The SQL of the `columns` of the rows overlapping a closed range (the parameters of
// SessionOverlap), or of all rows; latest start first.
std::string rangeSQL(const char* columns, bool withRange) {
    // Example: rangeSQL("id", false) gives "SELECT id FROM session_record ORDER BY startTime
    // DESC"; with a range, the included-upper condition goes before ORDER BY.
    std::string sql = std::string("SELECT ") + columns + " FROM session_record";
    if (withRange) sql += " WHERE " + SessionOverlap::condition(SessionOverlap::Upper::included);
    return sql + " ORDER BY startTime DESC";
}

// Binds the parameters of a SessionOverlap condition, from 1 on.
void bindOverlap(SQLite::Statement& query, const std::array<std::string, 3>& parameters) {
    // Binds positions 1 to 3 in array order, so the condition's placeholders must expect them in
    // that order.
    for (int position = 1; const auto& text : parameters) query.bind(position++, text);
}

SQLite::Statement rangeQuery(SQLite::Database& database, SessionOverlap& overlap, const char* columns,
                             const std::optional<DateRange>& range) {
    // Without a range nothing is bound and every row matches; the statement is returned unstepped.
    SQLite::Statement query(database, rangeSQL(columns, range.has_value()));
    if (range) bindOverlap(query, overlap.parameters(database, *range));
    return query;
}

// A statement of the C API, for the queries whose rows are too many for SQLiteCpp's
// columns (see SessionRecordRow::readSummaryFields).
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

RawStatement rawRangeQuery(SQLite::Database& database, SessionOverlap& overlap, const char* columns,
                           const DateRange& range) {
    const auto parameters = overlap.parameters(database, range);
    sqlite3* connection = database.getHandle();
    sqlite3_stmt* prepared = nullptr;
    const std::string sql = rangeSQL(columns, true);
    // On failure nothing needs finalizing, and the exception carries the connection's message.
    if (const int result = sqlite3_prepare_v2(connection, sql.c_str(), -1, &prepared, nullptr); result != SQLITE_OK) {
        throw SQLite::Exception(connection, result);
    }
    // Owned from here on, so a failing bind below finalizes the statement as the exception
    // unwinds.
    RawStatement query(prepared);
    int position = 1;
    for (const auto& text : parameters) {
        // SQLITE_TRANSIENT makes SQLite copy each text, so the bindings stay valid after the local
        // parameters array is destroyed on return.
        const int result = sqlite3_bind_text(query.get(), position++, text.c_str(), -1, SQLITE_TRANSIENT);
        if (result != SQLITE_OK) throw SQLite::Exception(connection, result);
    }
    return query;
}

// Steps to the next row: false at the end; throws for an error.
bool nextRow(SQLite::Database& database, sqlite3_stmt* query) {
    // Any other code, such as SQLITE_BUSY, becomes an exception with the connection's message.
    const int result = sqlite3_step(query);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw SQLite::Exception(database.getHandle(), result);
}

void saveActivities(SQLite::Database& database, const SessionRecordRow& row) {
    // Rewrites the whole JSON list of the row with that id; callers pass the row that already
    // holds its appended activities.
    SQLite::Statement update(database, "UPDATE session_record SET activities = ? WHERE id = ?");
    update.bind(1, SessionRecordRow::activitiesText(row.activities));
    update.bind(2, row.id);
    update.exec();
}

// Inserts the row; its rowid.
std::int64_t insertRow(SQLite::Database& database, const SessionRecordRow& row) {
    // Seven placeholders, one for each name in SessionRecordRow::columns, filled by row.bind.
    SQLite::Statement insert(database, std::string("INSERT INTO session_record (") + SessionRecordRow::columns +
                                           ") VALUES (?, ?, ?, ?, ?, ?, ?)");
    row.bind(insert);
    insert.exec();
    // Read under mutex_ right after the insert on this connection, so no other insert can come in
    // between.
    return database.getLastInsertRowid();
}

}  // namespace

std::shared_ptr<AppDatabase> AppDatabase::open(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code form does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot create the folder " + folder.string() + ": " + error.message());
    auto path = folder / fileName;
    // The connection has one owner at a time (mutex_), so SQLite's own lock around every
    // call, up to a dozen per row read, is left out (SQLiteCpp does not support sharing a
    // connection between threads either).
    SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    database.setBusyTimeout(busyTimeoutMilliseconds);
    const std::string mode = database.execAndGet("PRAGMA journal_mode = WAL").getString();
    if (mode != "wal") throw std::runtime_error("cannot use a write-ahead log (journal mode " + mode + ")");
    // Migrations run before the AppDatabase exists, so no operation can see a half-migrated file;
    // a failing migration throws out of open.
    makeMigrator(folder).migrate(database);
    // Uses new instead of make_shared because the constructor is private.
    return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(path), std::move(database)));
}

DatabaseMigrator AppDatabase::makeMigrator(const std::filesystem::path& folder) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1_create_tables", [](SQLite::Database& database) {
        createTables(database);
        return DatabaseMigrator::AfterCommit();
    });
    // folder is captured by value because the migrator, and this lambda, may outlive the caller's
    // path.
    migrator.registerMigration("v2_migrate_json", [folder](SQLite::Database& database) {
        return LegacySessionImport::importInto(database, folder);
    });
    return migrator;
}

// Expects the caller to hold mutex_ and an open transaction.
std::vector<SessionRecord> AppDatabase::readRecords(const std::optional<DateRange>& range) {
    auto query = rangeQuery(database_, overlap_, SessionRecordRow::columns, range);
    std::vector<SessionRecord> records;
    while (query.executeStep()) {
        if (const auto row = SessionRecordRow::fromStatement(query)) records.push_back(row->toRecord());
    }
    return records;
}

std::vector<SessionRecord> AppDatabase::getRecords(const std::optional<DateRange>& range) {
    std::lock_guard lock(mutex_);
    // A read transaction, so every row comes from one snapshot; if reading throws, the
    // transaction's destructor rolls it back.
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::DEFERRED);
    auto records = readRecords(range);
    transaction.commit();
    return records;
}

std::vector<SessionRecord> AppDatabase::getRecordsForDate(Date date) {
    const auto calendar = dependency<CalendarKey>()();
    const Date dayStart = calendar.startOfDay(date);
    const auto dayEnd = calendar.nextDay(date);
    // When nextDay gives no value, no query runs and the result is empty.
    if (!dayEnd) return {};
    return getRecords(DateRange{dayStart, *dayEnd});
}

void AppDatabase::startRecord(const SessionRecord& record) {
    // Converted before taking the lock, so encoding does not hold other callers up.
    const auto row = SessionRecordRow::fromRecord(record);
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before any
    // statement runs.
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    const auto rowid = insertRow(database_, row);
    transaction.commit();
    // A failed insert throws before this line, so overlap_ only hears of committed rows.
    overlap_.noteWritten(rowid, row.startTime, row.endTime);
}

void AppDatabase::endRecord(const Uuid& id, Date endTime) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database_, "UPDATE session_record SET endTime = ? WHERE id = ?");
    update.bind(1, DateFormat::databaseText(endTime));
    update.bind(2, id.toString());
    update.exec();
    // The rows' starts, for their new lengths.
    std::vector<std::pair<std::int64_t, Date>> ended;
    // Read back inside the same transaction after the update; an unknown id yields no rows, so
    // nothing is noted.
    SQLite::Statement times(database_, "SELECT rowid, startTime, endTime FROM session_record WHERE id = ?");
    times.bind(1, id.toString());
    Date start;
    std::optional<Date> end;
    while (times.executeStep()) {
        // readTimes reads from column 1 on; a row whose times cannot be read is left out of the
        // notes.
        if (SessionRecordRow::readTimes(times, 1, start, end)) ended.emplace_back(times.getColumn(0).getInt64(), start);
    }
    transaction.commit();
    for (const auto& [rowid, startTime] : ended) overlap_.noteWritten(rowid, startTime, endTime);
}

std::int64_t AppDatabase::addActivities(const Uuid& sessionID, const std::vector<WorkActivity>& activities) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    // id is the primary key, so at most one row comes back.
    SQLite::Statement query(database_, selectRows + " WHERE id = ?");
    query.bind(1, sessionID.toString());
    auto rows = fetchRows(query);
    // Returning without commit lets the transaction's destructor roll back; nothing has been
    // written at this point.
    if (rows.empty()) return 0;
    auto& row = rows.front();
    std::unordered_set<std::string> known;
    for (const auto& activity : row.activities) known.insert(activity.sourceKey());
    std::int64_t added = 0;
    for (const auto& activity : activities) {
        if (known.count(activity.sourceKey())) continue;
        row.activities.push_back(activity);
        ++added;
    }
    saveActivities(database_, row);
    transaction.commit();
    // Only the activities column changes, so overlap_ is not told of this write.
    return added;
}

std::int64_t AppDatabase::addActivitiesToDate(Date date, const std::vector<WorkActivity>& activities) {
    const auto calendar = dependency<CalendarKey>()();
    const Date dayStart = calendar.startOfDay(date);
    const auto dayEnd = calendar.nextDay(date);
    // With no next day, nothing is placed and no transaction starts.
    if (!dayEnd) return 0;
    const Date now = dependency<NowKey>()();
    const auto makeID = dependency<UuidKey>();

    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    // Ordered so that an activity several sessions cover always goes to the same one.
    const std::string overlapsDay =
        selectRows + " WHERE " + SessionOverlap::condition(SessionOverlap::Upper::excluded);
    // Example: sessions 9:00–10:00 (rowid 5) and 9:00–9:45 (rowid 8) both cover 9:30; rowid 5
    // sorts first and takes the activity.
    SQLite::Statement query(database_, overlapsDay + " ORDER BY startTime, rowid");
    bindOverlap(query, overlap_.parameters(database_, DateRange{dayStart, *dayEnd}));
    auto rows = fetchRows(query);

    // Keys held by any session of the asked day; an activity already filed there is skipped even
    // if another session would cover it.
    std::unordered_set<std::string> known;
    for (const auto& row : rows) {
        for (const auto& activity : row.activities) known.insert(activity.sourceKey());
    }
    // The keys already filed on the day of `timestamp`, for activities that lie outside the
    // asked day and are filed on a new session of their own day.
    std::map<Date, std::unordered_set<std::string>> knownOnOtherDays;
    // Caches one key set per day start: the first call for a day queries that day's sessions once,
    // and later calls reuse the set. When nextDay gives no value, the entry stays empty.
    const auto knownOnDayOf = [&](Date timestamp) -> const std::unordered_set<std::string>& {
        const Date start = calendar.startOfDay(timestamp);
        auto [found, isNew] = knownOnOtherDays.try_emplace(start);
        const auto next = calendar.nextDay(timestamp);
        if (isNew && next) {
            SQLite::Statement other(database_, overlapsDay);
            bindOverlap(other, overlap_.parameters(database_, DateRange{start, *next}));
            for (const auto& row : fetchRows(other)) {
                for (const auto& activity : row.activities) found->second.insert(activity.sourceKey());
            }
        }
        return found->second;
    };
    std::int64_t added = 0;
    std::vector<const WorkActivity*> unplaced;
    for (const auto& activity : activities) {
        if (known.count(activity.sourceKey())) continue;
        const auto covering = std::find_if(rows.begin(), rows.end(), [&](const SessionRecordRow& row) {
            // Both ends are included, and a running session reaches now: a session from 9:00 to
            // 9:30 covers an activity at 9:30.
            return row.startTime <= activity.timestamp && row.endTime.value_or(now) >= activity.timestamp;
        });
        if (covering == rows.end()) {
            // Keys of the asked day are already in known, so only an activity of another day needs
            // its own day's keys checked.
            if (calendar.startOfDay(activity.timestamp) != dayStart &&
                knownOnDayOf(activity.timestamp).count(activity.sourceKey())) {
                continue;
            }
            unplaced.push_back(&activity);
            continue;
        }
        covering->activities.push_back(activity);
        // The covering row is rewritten right away, so a row that takes several activities is
        // saved once per activity.
        saveActivities(database_, *covering);
        ++added;
    }
    std::vector<std::pair<std::int64_t, SessionRecordRow>> inserted;
    // rows never gains the created sessions, so each unplaced activity gets its own session, even
    // two that are a minute apart.
    for (const auto* activity : unplaced) {
        // Example: an activity at 10:00 gives a free-form session from 10:00 to 10:15, titled with
        // the activity's title.
        const SessionRecord session{.id = makeID(),
                                    .taskID = std::nullopt,
                                    .taskTitle = activity->title,
                                    .startTime = activity->timestamp,
                                    .endTime = activity->timestamp + createdSessionSeconds,
                                    .sessionType = SessionType::freeForm(),
                                    .activities = {*activity}};
        auto row = SessionRecordRow::fromRecord(session);
        const auto rowid = insertRow(database_, row);
        inserted.emplace_back(rowid, std::move(row));
        ++added;
    }
    transaction.commit();
    // Only the created rows are noted, because rows that only gained activities keep their times.
    for (const auto& [rowid, row] : inserted) overlap_.noteWritten(rowid, row.startTime, row.endTime);
    return added;
}

std::map<Date, DailySummary> AppDatabase::getDailySummaries(const DateRange& range) {
    const auto calendar = dependency<CalendarKey>()();
    const Date now = dependency<NowKey>()();
    const auto makeID = dependency<UuidKey>();

    // Lines of each day in the order of their first record (the latest-starting one).
    struct Day {
        std::vector<TaskSessionSummary> lines;
        std::unordered_map<Uuid, std::size_t> lineOfTask;
        std::int64_t totalMinutes = 0;
        std::int64_t totalSessions = 0;
    };
    // Entries of a std::map keep their addresses as days are added, so current stays valid.
    std::map<Date, Day> days;
    // Summed as the rows come, from the columns the lines need, into one reused record.
    SessionRecord record;
    // Points at the entry of the day [currentStart, currentEnd) that the previous row fell in.
    Day* current = nullptr;
    Date currentStart;
    Date currentEnd;
    {
        std::lock_guard lock(mutex_);
        SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::DEFERRED);
        const auto query = rawRangeQuery(database_, overlap_, SessionRecordRow::summaryColumns, range);
        while (nextRow(database_, query.get())) {
            // A row that readSummaryFields cannot read is skipped and counted nowhere.
            if (!SessionRecordRow::readSummaryFields(query.get(), record)) continue;
            // Rows of one day come one after another: its entry is looked up once, and
            // its start asked per row only on a day with an offset change.
            if (current == nullptr || !(record.startTime >= currentStart && record.startTime < currentEnd)) {
                const Date start = calendar.startOfDay(record.startTime);
                if (current == nullptr || start != currentStart) {
                    current = &days[start];
                    currentStart = start;
                    const auto span = calendar.dayWithOneOffset(start);
                    // Without a span the cached range is empty, so every row of that day asks
                    // startOfDay again; the map is looked up only when the start changes.
                    currentEnd = span ? span->second : start;
                }
            }
            Day& day = *current;
            // A record without a task is a line of its own.
            const Uuid key = record.taskID ? *record.taskID : makeID();
            // try_emplace keeps the first index, so a task's line is created at its
            // latest-starting record and reused after that.
            auto [found, inserted] = day.lineOfTask.try_emplace(key, day.lines.size());
            if (inserted) day.lines.push_back(TaskSessionSummary{.taskID = key, .taskTitle = {}});
            TaskSessionSummary& line = day.lines[found->second];
            const std::int64_t minutes = record.focusMinutes(now);
            // saturatingAdd caps the sum instead of overflowing.
            line.totalMinutes = saturatingAdd(line.totalMinutes, minutes);
            line.sessionCount += 1;
            // Records come latest start first, so the last title is the day's earliest.
            line.taskTitle = record.taskTitle;
            day.totalMinutes = saturatingAdd(day.totalMinutes, minutes);
            day.totalSessions += 1;
        }
        // The lock is released when this block ends, before sorting, which needs no database.
        transaction.commit();
    }

    std::map<Date, DailySummary> summaries;
    for (auto& [date, day] : days) {
        // stable_sort keeps first-appearance order for equal totals: lines A 30, B 50 and C 30
        // become B, A, C.
        std::stable_sort(day.lines.begin(), day.lines.end(), [](const auto& a, const auto& b) {
            return a.totalMinutes > b.totalMinutes;
        });
        summaries.emplace(date, DailySummary{.date = date,
                                             .taskSummaries = std::move(day.lines),
                                             .totalFocusMinutes = day.totalMinutes,
                                             .totalSessions = day.totalSessions});
    }
    return summaries;
}

}  // namespace tavlen
