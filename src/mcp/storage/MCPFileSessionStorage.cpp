/*
 * Reads and writes the server's session file as one JSON array of SessionRecord, through
 * MCPJSONFile for the file, the lock and the errors. addActivitiesToDate performs a full update in
 * order: take the lock, load every record, change them in memory, save the whole list, release the
 * lock when it returns. A decode or encode failure of any one record fails the whole call, so the
 * file is never half-read or half-written by this code.
 */
#include "mcp/storage/MCPFileSessionStorage.h"

#include "mcp/storage/MCPJSONFile.h"
#include "mcp/storage/MCPStorageError.h"

#include <unordered_set>

namespace tavlen {
namespace {
// The label that names this file in every MCPStorageError message.
const std::string sessionFileLabel = "作業セッションファイル";
// 900 seconds: the span given to a record made for an activity that no existing record covers.
constexpr double ownRecordSeconds = 15 * 60;
}  // namespace

std::vector<SessionRecord> MCPFileSessionStorage::loadRecords() const {
    const auto array = MCPJSONFile::readArray(path_, sessionFileLabel);
    std::vector<SessionRecord> records;
    if (!array) return records;
    records.reserve(array->size());
    for (const auto& element : *array) {
        try {
            records.push_back(SessionRecord::fromJson(element));
        } catch (const std::exception& error) {
            // One element that cannot be decoded fails the whole load rather than dropping that
            // record.
            throw MCPStorageError::unreadable(sessionFileLabel, path_, error.what());
        }
    }
    return records;
}

void MCPFileSessionStorage::saveRecords(const std::vector<SessionRecord>& records) const {
    Json array = Json::array();
    try {
        for (const auto& record : records) array.push_back(record.toJson());
    } catch (const std::exception& error) {
        // An encoding failure is reported as unsaved before the file is touched.
        throw MCPStorageError::unsaved(sessionFileLabel, path_, error.what());
    }
    MCPJSONFile::writeSorted(path_, array, sessionFileLabel);
}

std::int64_t MCPFileSessionStorage::addActivitiesToDate(Date date, const std::vector<WorkActivity>& activities,
                                                        const LocalCalendar& calendar, Date now,
                                                        const std::function<Uuid()>& makeUuid) const {
    // The lock lives until return, across the load and the save, so that no other writer can slip
    // in between.
    const auto lock = lockForUpdate();
    auto records = loadRecords();
    const Date dayStart = calendar.startOfDay(date);
    const auto nextDayStart = calendar.nextDay(date);
    // When the calendar gives no next day, nothing is filed and the file is not written.
    if (!nextDayStart) return 0;
    const auto endOf = [&](const SessionRecord& record) { return record.endTime.value_or(now); };

    std::vector<std::size_t> dayRecords;
    for (std::size_t index = 0; index < records.size(); ++index) {
        // A record belongs to the day when it starts before the next day and ends at or after the
        // day's start. A record from 23:30 to 00:30 therefore counts for both days.
        if (records[index].startTime < *nextDayStart && endOf(records[index]) >= dayStart) dayRecords.push_back(index);
    }
    // Only identifiers stored before this call count: two new activities that share one
    // are both filed.
    std::unordered_set<std::string> known;
    for (const auto& record : records) {
        for (const auto& activity : record.activities) known.insert(activity.sourceKey());
    }

    std::int64_t count = 0;
    std::vector<WorkActivity> ownRecords;
    for (const auto& activity : activities) {
        if (known.contains(activity.sourceKey())) continue;
        bool filed = false;
        for (const auto index : dayRecords) {
            auto& record = records[index];
            // Both ends are inclusive, and the first matching record in stored order wins. An
            // activity stamped exactly at one record's end and the next record's start goes to
            // whichever is stored first.
            if (record.startTime <= activity.timestamp && endOf(record) >= activity.timestamp) {
                record.activities.push_back(activity);
                filed = true;
                break;
            }
        }
        if (filed) {
            ++count;
        } else {
            ownRecords.push_back(activity);
        }
    }
    // New records are made only after the loop, so one made here never takes in a later activity.
    // Two uncovered activities with the same timestamp each get their own record.
    for (const auto& activity : ownRecords) {
        SessionRecord record;
        record.id = makeUuid();
        record.taskTitle = activity.title;
        record.startTime = activity.timestamp;
        record.endTime = activity.timestamp + ownRecordSeconds;
        record.sessionType = SessionType::freeForm();
        record.activities = {activity};
        records.push_back(std::move(record));
        ++count;
    }
    // With nothing filed the file is left as it was, and no save is attempted.
    if (count > 0) saveRecords(records);
    return count;
}

FileUpdateLock MCPFileSessionStorage::lockForUpdate() const {
    return MCPJSONFile::lockForUpdate(path_, sessionFileLabel, stop_);
}

}  // namespace tavlen
