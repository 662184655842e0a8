#include "features/timer/OpenRecordLedger.h"

#include "features/timer/RecordNotWritten.h"

#include <algorithm>

namespace tavlen {

void OpenRecordLedger::open(const SessionRecordStorage& storage, SessionRecord record) {
    std::lock_guard lock(mutex_);
    if (auto early = endsBeforeOpening_.find(record.id); early != endsBeforeOpening_.end()) {
        record.endTime = early->second;
        endsBeforeOpening_.erase(early);
        std::erase(endsInArrivalOrder_, record.id);
    } else {
        stored_.insert(record.id);
    }
    try {
        storage.startRecord(record);
    } catch (...) {
        // The timer goes on: a later close of the missing record changes nothing.
        sayRecordNotWritten("the work record", record.id);
    }
}

void OpenRecordLedger::close(const SessionRecordStorage& storage, const Uuid& id, Date end) {
    std::lock_guard lock(mutex_);
    if (stored_.erase(id) == 0 && !endsBeforeOpening_.contains(id)) {
        endsBeforeOpening_.emplace(id, end);
        endsInArrivalOrder_.push_back(id);
        if (endsInArrivalOrder_.size() > keptEndsLimit) {
            endsBeforeOpening_.erase(endsInArrivalOrder_.front());
            endsInArrivalOrder_.pop_front();
        }
    }
    try {
        storage.endRecord(id, end);
    } catch (...) {
        sayRecordNotWritten("the end of the work record", id);
    }
}

}  // namespace tavlen
