#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/DailySummary.h"
#include "model/DateRange.h"
#include "model/SessionRecord.h"
#include "model/WorkActivity.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlen {

class AppDatabase;

// How features and tools reach the work sessions. Each operation may be called from any
// thread, blocks until done and throws the database's error unchanged.
//
// Also its own dependency key: dependency<SessionRecordStorage>().
struct SessionRecordStorage {
    // The records overlapping the range (all without one), latest start first.
    std::function<std::vector<SessionRecord>(const std::optional<DateRange>&)> getRecords;
    // The records overlapping the local day of the instant.
    std::function<std::vector<SessionRecord>(Date)> getRecordsForDate;
    std::function<void(const SessionRecord&)> startRecord;
    std::function<void(const Uuid&, Date)> endRecord;
    // The number of activities added.
    std::function<std::int64_t(const Uuid&, const std::vector<WorkActivity>&)> addActivities;
    std::function<std::int64_t(Date, const std::vector<WorkActivity>&)> addActivitiesToDate;
    // Local midnight of each day that has records, to the day's summary.
    std::function<std::map<Date, DailySummary>(const DateRange&)> getDailySummaries;

    using Value = SessionRecordStorage;
    // Without a database: every operation throws. The desktop program opens its database
    // as it starts and gives the store `over` it, so that nothing opens one later.
    static SessionRecordStorage liveValue();
    // Never fails and touches nothing: empty lists and maps, 0 counts.
    static SessionRecordStorage testValue();
    // The live operations over `database`.
    static SessionRecordStorage over(std::shared_ptr<AppDatabase> database);
};

}  // namespace tavlen
