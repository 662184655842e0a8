#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/SessionRecord.h"
#include "storage/SessionRecordStorage.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tavlen {

// Writes the timer's open work records so that every one it opens gets closed. The
// opening and the closing of one record come from different effects on different
// threads, so the closing may reach the storage first; the ledger then keeps the end
// and the opening stores the record already closed. A storage failure is said on standard
// error and leaves the timer running.
class OpenRecordLedger {
public:
    // Stores `record`, which has no end yet; closed at the end its closing left here, if any.
    void open(const SessionRecordStorage& storage, SessionRecord record);
    // Ends the record `id`. When this ledger has not stored it yet, the end is kept for its
    // opening; the storage is told in any case, for a record stored by someone else.
    void close(const SessionRecordStorage& storage, const Uuid& id, Date end);

    // Ends kept for openings that may never come (a record opened elsewhere) are dropped
    // beyond this many, oldest first.
    static constexpr std::size_t keptEndsLimit = 64;

private:
    std::mutex mutex_;  // held across the storage calls: they must reach it in this order
    std::unordered_set<Uuid> stored_;
    std::unordered_map<Uuid, Date> endsBeforeOpening_;
    std::deque<Uuid> endsInArrivalOrder_;
};

}  // namespace tavlen
