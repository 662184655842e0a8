/*
 * Builds the three sets of session-store operations: liveValue, whose every operation throws;
 * over, which forwards each operation unchanged to one AppDatabase; and testValue, which ignores
 * its arguments. Each lambda in over holds its own copy of the shared pointer, so the database
 * stays alive as long as any copy of the store does.
 */
#include "storage/SessionRecordStorage.h"

#include "storage/AppDatabase.h"

#include <stdexcept>

namespace tavlen {

SessionRecordStorage SessionRecordStorage::liveValue() {
    // Each call makes a fresh runtime_error with the same message; the operations that return a
    // value name their return type, since a lambda that only throws would deduce void and could
    // not fill those std::function fields.
    const auto notOpen = [] { return std::runtime_error("the session database is not open"); };
    return SessionRecordStorage{
        .getRecords = [notOpen](const std::optional<DateRange>&) -> std::vector<SessionRecord> { throw notOpen(); },
        .getRecordsForDate = [notOpen](Date) -> std::vector<SessionRecord> { throw notOpen(); },
        .startRecord = [notOpen](const SessionRecord&) { throw notOpen(); },
        .endRecord = [notOpen](const Uuid&, Date) { throw notOpen(); },
        .addActivities = [notOpen](const Uuid&, const std::vector<WorkActivity>&) -> std::int64_t { throw notOpen(); },
        .addActivitiesToDate = [notOpen](Date, const std::vector<WorkActivity>&) -> std::int64_t { throw notOpen(); },
        .getDailySummaries = [notOpen](const DateRange&) -> std::map<Date, DailySummary> { throw notOpen(); },
    };
}

SessionRecordStorage SessionRecordStorage::over(std::shared_ptr<AppDatabase> database) {
    return SessionRecordStorage{
        .getRecords = [database](const std::optional<DateRange>& range) { return database->getRecords(range); },
        .getRecordsForDate = [database](Date date) { return database->getRecordsForDate(date); },
        .startRecord = [database](const SessionRecord& record) { database->startRecord(record); },
        .endRecord = [database](const Uuid& id, Date endTime) { database->endRecord(id, endTime); },
        .addActivities = [database](const Uuid& sessionID, const std::vector<WorkActivity>& activities) {
            // The count is AppDatabase's own; nothing here adds to it or checks it.
            return database->addActivities(sessionID, activities);
        },
        .addActivitiesToDate = [database](Date date, const std::vector<WorkActivity>& activities) {
            return database->addActivitiesToDate(date, activities);
        },
        .getDailySummaries = [database](const DateRange& range) { return database->getDailySummaries(range); },
    };
}

// std::int64_t{0} gives the count lambdas the exact return type of their fields, and every list
// and map is empty whatever is asked.
SessionRecordStorage SessionRecordStorage::testValue() {
    return SessionRecordStorage{
        .getRecords = [](const std::optional<DateRange>&) { return std::vector<SessionRecord>(); },
        .getRecordsForDate = [](Date) { return std::vector<SessionRecord>(); },
        .startRecord = [](const SessionRecord&) {},
        .endRecord = [](const Uuid&, Date) {},
        .addActivities = [](const Uuid&, const std::vector<WorkActivity>&) { return std::int64_t{0}; },
        .addActivitiesToDate = [](Date, const std::vector<WorkActivity>&) { return std::int64_t{0}; },
        .getDailySummaries = [](const DateRange&) { return std::map<Date, DailySummary>(); },
    };
}

}  // namespace tavlen
