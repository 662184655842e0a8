#include "storage/AppDatabase.h"

#include "base/AppPaths.h"
#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/StandardDependencies.h"
#include "model/Saturating.h"
#include "storage/LegacySessionImport.h"
#include "storage/SessionRecordRow.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tavlen {
namespace {

constexpr int busyTimeoutMilliseconds = 5000;
constexpr double createdSessionSeconds = 15 * 60;

const std::string selectRows = std::string("SELECT ") + SessionRecordRow::columns + " FROM session_record";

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
    while (query.executeStep()) {
        if (auto row = SessionRecordRow::fromStatement(query)) rows.push_back(std::move(*row));
    }
    return rows;
}

void saveActivities(SQLite::Database& database, const SessionRecordRow& row) {
    SQLite::Statement update(database, "UPDATE session_record SET activities = ? WHERE id = ?");
    update.bind(1, SessionRecordRow::activitiesText(row.activities));
    update.bind(2, row.id);
    update.exec();
}

void insertRow(SQLite::Database& database, const SessionRecordRow& row) {
    SQLite::Statement insert(database, std::string("INSERT INTO session_record (") + SessionRecordRow::columns +
                                           ") VALUES (?, ?, ?, ?, ?, ?, ?)");
    row.bind(insert);
    insert.exec();
}

}  // namespace

const std::shared_ptr<AppDatabase>& AppDatabase::shared() {
    static const std::shared_ptr<AppDatabase> instance = [] {
        try {
            return open(AppPaths::tavlenFolder());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Database initialization failed: %s\n", error.what());
            std::fflush(stderr);
            // Not exit(): other threads may still run, and static destructors must not race them.
            std::_Exit(EXIT_FAILURE);
        }
    }();
    return instance;
}

std::shared_ptr<AppDatabase> AppDatabase::open(const std::filesystem::path& folder) {
    std::error_code error;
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
    makeMigrator(folder).migrate(database);
    return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(path), std::move(database)));
}

DatabaseMigrator AppDatabase::makeMigrator(const std::filesystem::path& folder) {
    DatabaseMigrator migrator;
    migrator.registerMigration("v1_create_tables", [](SQLite::Database& database) {
        createTables(database);
        return DatabaseMigrator::AfterCommit();
    });
    migrator.registerMigration("v2_migrate_json", [folder](SQLite::Database& database) {
        return LegacySessionImport::importInto(database, folder);
    });
    return migrator;
}

std::vector<SessionRecord> AppDatabase::readRecords(const std::optional<DateRange>& range) {
    SQLite::Statement query(database_, range ? selectRows +
                                                   " WHERE startTime <= ? AND (endTime >= ? OR endTime IS NULL)"
                                                   " ORDER BY startTime DESC"
                                             : selectRows + " ORDER BY startTime DESC");
    if (range) {
        query.bind(1, DateFormat::databaseText(range->upperBound));
        query.bind(2, DateFormat::databaseText(range->lowerBound));
    }
    std::vector<SessionRecord> records;
    while (query.executeStep()) {
        if (const auto row = SessionRecordRow::fromStatement(query)) records.push_back(row->toRecord());
    }
    return records;
}

std::vector<SessionRecord> AppDatabase::getRecords(const std::optional<DateRange>& range) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::DEFERRED);
    auto records = readRecords(range);
    transaction.commit();
    return records;
}

std::vector<SessionRecord> AppDatabase::getRecordsForDate(Date date) {
    const auto calendar = LocalCalendar::current();
    const Date dayStart = calendar.startOfDay(date);
    const auto dayEnd = calendar.nextDay(date);
    if (!dayEnd) return {};
    return getRecords(DateRange{dayStart, *dayEnd});
}

void AppDatabase::startRecord(const SessionRecord& record) {
    const auto row = SessionRecordRow::fromRecord(record);
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    insertRow(database_, row);
    transaction.commit();
}

void AppDatabase::endRecord(const Uuid& id, Date endTime) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database_, "UPDATE session_record SET endTime = ? WHERE id = ?");
    update.bind(1, DateFormat::databaseText(endTime));
    update.bind(2, id.toString());
    update.exec();
    transaction.commit();
}

std::int64_t AppDatabase::addActivities(const Uuid& sessionID, const std::vector<WorkActivity>& activities) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement query(database_, selectRows + " WHERE id = ?");
    query.bind(1, sessionID.toString());
    auto rows = fetchRows(query);
    if (rows.empty()) return 0;
    auto& row = rows.front();
    std::unordered_set<std::string> known;
    for (const auto& activity : row.activities) known.insert(activity.sourceIdentifier);
    std::int64_t added = 0;
    for (const auto& activity : activities) {
        if (known.count(activity.sourceIdentifier)) continue;
        row.activities.push_back(activity);
        ++added;
    }
    saveActivities(database_, row);
    transaction.commit();
    return added;
}

std::int64_t AppDatabase::addActivitiesToDate(Date date, const std::vector<WorkActivity>& activities) {
    const auto calendar = LocalCalendar::current();
    const Date dayStart = calendar.startOfDay(date);
    const auto dayEnd = calendar.nextDay(date);
    if (!dayEnd) return 0;
    const Date now = dependency<NowKey>()();
    const auto makeID = dependency<UuidKey>();

    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::IMMEDIATE);
    // Ordered so that an activity several sessions cover always goes to the same one.
    SQLite::Statement query(database_, selectRows +
                                           " WHERE startTime < ? AND (endTime >= ? OR endTime IS NULL)"
                                           " ORDER BY startTime, rowid");
    query.bind(1, DateFormat::databaseText(*dayEnd));
    query.bind(2, DateFormat::databaseText(dayStart));
    auto rows = fetchRows(query);

    std::unordered_set<std::string> known;
    for (const auto& row : rows) {
        for (const auto& activity : row.activities) known.insert(activity.sourceIdentifier);
    }
    std::int64_t added = 0;
    std::vector<const WorkActivity*> unplaced;
    for (const auto& activity : activities) {
        if (known.count(activity.sourceIdentifier)) continue;
        const auto covering = std::find_if(rows.begin(), rows.end(), [&](const SessionRecordRow& row) {
            return row.startTime <= activity.timestamp && row.endTime.value_or(now) >= activity.timestamp;
        });
        if (covering == rows.end()) {
            unplaced.push_back(&activity);
            continue;
        }
        covering->activities.push_back(activity);
        saveActivities(database_, *covering);
        ++added;
    }
    for (const auto* activity : unplaced) {
        const SessionRecord session{.id = makeID(),
                                    .taskID = std::nullopt,
                                    .taskTitle = activity->title,
                                    .startTime = activity->timestamp,
                                    .endTime = activity->timestamp + createdSessionSeconds,
                                    .sessionType = SessionType::freeForm(),
                                    .activities = {*activity}};
        insertRow(database_, SessionRecordRow::fromRecord(session));
        ++added;
    }
    transaction.commit();
    return added;
}

std::map<Date, DailySummary> AppDatabase::getDailySummaries(const DateRange& range) {
    std::vector<SessionRecord> records;
    {
        std::lock_guard lock(mutex_);
        SQLite::Transaction transaction(database_, SQLite::TransactionBehavior::DEFERRED);
        records = readRecords(range);
        transaction.commit();
    }
    const auto calendar = LocalCalendar::current();
    const Date now = dependency<NowKey>()();
    const auto makeID = dependency<UuidKey>();

    // Lines of each day in the order of their first record (the latest-starting one).
    struct Day {
        std::vector<TaskSessionSummary> lines;
        std::unordered_map<Uuid, std::size_t> lineOfTask;
        std::int64_t totalMinutes = 0;
        std::int64_t totalSessions = 0;
    };
    std::map<Date, Day> days;
    for (const auto& record : records) {
        Day& day = days[calendar.startOfDay(record.startTime)];
        // A record without a task is a line of its own.
        const Uuid key = record.taskID ? *record.taskID : makeID();
        auto [found, inserted] = day.lineOfTask.try_emplace(key, day.lines.size());
        if (inserted) day.lines.push_back(TaskSessionSummary{.taskID = key, .taskTitle = {}});
        TaskSessionSummary& line = day.lines[found->second];
        const std::int64_t minutes = record.focusMinutes(now);
        line.totalMinutes = saturatingAdd(line.totalMinutes, minutes);
        line.sessionCount += 1;
        // Records come latest start first, so the last title is the day's earliest.
        line.taskTitle = record.taskTitle;
        day.totalMinutes = saturatingAdd(day.totalMinutes, minutes);
        day.totalSessions += 1;
    }

    std::map<Date, DailySummary> summaries;
    for (auto& [date, day] : days) {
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
