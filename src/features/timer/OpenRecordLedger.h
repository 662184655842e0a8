#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/SessionRecord.h"
#include "storage/SessionRecordStorage.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace tavlen {

// Writes the timer's work records: the open ones, so that every one it opens gets closed,
// and the completed ones. The opening and the closing of one record come from different
// effects on different threads, so the closing may reach the ledger first; the ledger then
// keeps the end and the opening stores the record already closed.
//
// A write the storage refuses (a full disk, a read-only file) is said on standard error
// once and kept. Before each later write, the kept ones are written first, in their order;
// while one of them still fails, the new write is said and kept behind them unwritten, so
// that an end never reaches the storage before its record. The timer's next write is the
// retry: nothing waits or tries again on a clock, and the timer runs on in any case.
class OpenRecordLedger {
public:
    // Stores `record`, which has no end yet; closed at the end its closing left here, if any.
    void open(const SessionRecordStorage& storage, SessionRecord record);
    // Ends the record `id`. When this ledger has not stored it yet, the end is kept for its
    // opening; the storage is told in any case, for a record stored by someone else.
    void close(const SessionRecordStorage& storage, const Uuid& id, Date end);
    // Stores `record`, which is complete.
    void store(const SessionRecordStorage& storage, const SessionRecord& record);

    // Ends kept for openings that may never come (a record opened elsewhere) are dropped
    // beyond this many, oldest first.
    static constexpr std::size_t keptEndsLimit = 64;
    // Refused writes are dropped beyond this many, oldest first, each with its own line on
    // standard error: one that can never succeed must not hold memory forever.
    static constexpr std::size_t keptWritesLimit = 1000;

private:
    struct RecordEnd {
        Uuid id;
        Date end;
    };
    using Write = std::variant<SessionRecord, RecordEnd>;

    // Writes the kept writes, then `next`; keeps `next` when that fails.
    void writeInTurn(const SessionRecordStorage& storage, Write next);
    void keep(Write refused);
    static void writeTo(const SessionRecordStorage& storage, const Write& write);
    static const char* nameOf(const Write& write);
    static const Uuid& idOf(const Write& write);

    std::mutex mutex_;  // held across the storage calls: they must reach it in this order
    std::unordered_set<Uuid> stored_;
    std::unordered_map<Uuid, Date> endsBeforeOpening_;
    std::deque<Uuid> endsInArrivalOrder_;
    std::deque<Write> kept_;  // refused writes, oldest first
};

}  // namespace tavlen
