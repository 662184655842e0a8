/*
 * Serialises the timer's record writes under one mutex and pairs the opening and the closing of
 * each record in whichever order they arrive. open and close consult stored_ and
 * endsBeforeOpening_ to decide whether an end has to wait for its record. Every write, whether an
 * open, a close or a store, goes through writeInTurn, which flushes the kept refused writes before
 * the new one.
 */
#include "features/timer/OpenRecordLedger.h"

#include "features/timer/RecordNotWritten.h"

#include <algorithm>

namespace tavlen {

void OpenRecordLedger::open(const SessionRecordStorage& storage, SessionRecord record) {
    std::lock_guard lock(mutex_);
    // The close came first: the record is written with that end already in it, and stored_ does
    // not get the identifier because its close has happened.
    if (auto early = endsBeforeOpening_.find(record.id); early != endsBeforeOpening_.end()) {
        record.endTime = early->second;
        endsBeforeOpening_.erase(early);
        std::erase(endsInArrivalOrder_, record.id);
    } else {
        // Remembered so that the later close is matched instead of being kept.
        stored_.insert(record.id);
    }
    writeInTurn(storage, std::move(record));
}

void OpenRecordLedger::close(const SessionRecordStorage& storage, const Uuid& id, Date end) {
    std::lock_guard lock(mutex_);
    // An end is kept only for an identifier neither opened here nor already waiting; a second
    // close of a waiting identifier keeps the first end.
    if (stored_.erase(id) == 0 && !endsBeforeOpening_.contains(id)) {
        endsBeforeOpening_.emplace(id, end);
        endsInArrivalOrder_.push_back(id);
        // The 65th end kept this way drops the oldest one.
        if (endsInArrivalOrder_.size() > keptEndsLimit) {
            endsBeforeOpening_.erase(endsInArrivalOrder_.front());
            endsInArrivalOrder_.pop_front();
        }
    }
    writeInTurn(storage, RecordEnd{id, end});
}

void OpenRecordLedger::store(const SessionRecordStorage& storage, const SessionRecord& record) {
    std::lock_guard lock(mutex_);
    writeInTurn(storage, record);
}

void OpenRecordLedger::writeInTurn(const SessionRecordStorage& storage, Write next) {
    try {
        // The first kept write that fails again stays first, and its error stands for the
        // new write too; it was said when it was refused first.
        while (!kept_.empty()) {
            // A kept write is popped only after it succeeds, so one that fails again stays at the
            // front and the catch keeps next behind it.
            writeTo(storage, kept_.front());
            kept_.pop_front();
        }
        writeTo(storage, next);
    } catch (...) {
        sayRecordNotWritten(nameOf(next), idOf(next));
        keep(std::move(next));
    }
}

void OpenRecordLedger::keep(Write refused) {
    kept_.push_back(std::move(refused));
    if (kept_.size() > keptWritesLimit) {
        sayRecordDropped(nameOf(kept_.front()), idOf(kept_.front()), keptWritesLimit);
        kept_.pop_front();
    }
}

void OpenRecordLedger::writeTo(const SessionRecordStorage& storage, const Write& write) {
    if (const auto* record = std::get_if<SessionRecord>(&write)) {
        storage.startRecord(*record);
    } else {
        const auto& end = std::get<RecordEnd>(write);
        storage.endRecord(end.id, end.end);
    }
}

const char* OpenRecordLedger::nameOf(const Write& write) {
    return std::holds_alternative<SessionRecord>(write) ? "the work record" : "the end of the work record";
}

const Uuid& OpenRecordLedger::idOf(const Write& write) {
    if (const auto* record = std::get_if<SessionRecord>(&write)) return record->id;
    return std::get<RecordEnd>(write).id;
}

}  // namespace tavlen
