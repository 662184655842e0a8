#include "features/timer/OpenRecordLedger.h"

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
        // Dropped: a later close of the missing record changes nothing.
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
        // Dropped, as every storage failure of the timer.
    }
}

}  // namespace tavlen
