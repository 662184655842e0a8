/*
 * Gives calendar-feature tests a real session database in a fresh temporary folder, a settable
 * clock, a fixed Berlin calendar and a storage wrapper that notes each asked range and can hold a
 * week's load until the test releases it. The fixture and the storage closure share the gate and
 * the clock value through shared pointers, so the closure sees the test's later changes from any
 * thread. Tests set the time, add records and hold weeks before the store starts a load; release
 * then wakes the waiting load.
 */
#pragma once

#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/StandardDependencies.h"
#include "features/calendar/CalendarFeature.h"
#include "storage/AppDatabase.h"
#include "storage/SessionRecordStorage.h"
#include "support/SessionRecordPrinting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace tavlen {

// Readable failures of the test store.
inline void PrintTo(const CalendarFeature::State& s, std::ostream* os) {
    *os << "{weekOffset=" << s.weekOffset
        << " selected=" << (s.selectedDate ? std::to_string(s.selectedDate->secondsSinceReferenceDate()) : "-")
        << " loading=" << s.isLoading << " days={";
    // Days print as seconds since the reference date, each with its sessions' titles, since dates
    // have no printer here.
    for (const auto& [day, records] : s.weeklyRecords) {
        *os << day.secondsSinceReferenceDate() << ":[";
        for (const auto& r : records) *os << r.taskTitle << ",";
        *os << "] ";
    }
    *os << "}}";
}

namespace testing {

// A real session database in a fresh folder, a settable "now", a fixed zone, and a
// storage over the database that notes the ranges it is asked for and can hold back the
// load of one week until the test lets it go.
class CalendarFixture : public ::testing::Test {
protected:
    // One mutex guards both the holds and the asked ranges; the condition variable wakes held
    // loads when release is called.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<Date, bool> held;  // a week's start to whether its load may go on
        std::vector<DateRange> asked;
    };

    // value() throws if the wall time does not exist in Berlin, as in an hour skipped by the
    // spring change.
    Date at(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) const {
        return zone.date(year, month, day, hour, minute).value();
    }
    // Kept as seconds in an atomic so the clock closure, read on effect threads, sees the latest
    // setNow.
    void setNow(Date date) { nowSeconds->store(date.secondsSinceReferenceDate()); }

    // Takes effect only for loads asking after it; a load already past the check is not stopped.
    void holdWeekStarting(Date start) {
        std::lock_guard lock(gate->mutex);
        gate->held[start] = false;
    }
    void release(Date start) {
        std::lock_guard lock(gate->mutex);
        // The hold stays marked released, so later loads of the same week go straight through.
        gate->held[start] = true;
        gate->changed.notify_all();
    }
    std::vector<DateRange> askedRanges() {
        std::lock_guard lock(gate->mutex);
        return gate->asked;
    }

    SessionRecordStorage storage() {
        auto live = SessionRecordStorage::over(database);
        auto storage = SessionRecordStorage::testValue();
        // Each ranged request is noted before any wait, so askedRanges also lists held loads;
        // requests without a range are neither noted nor held.
        storage.getRecords = [live, gate = gate](const std::optional<DateRange>& range) {
            {
                std::unique_lock lock(gate->mutex);
                if (range) gate->asked.push_back(*range);
                if (range && gate->held.contains(range->lowerBound)) {
                    const auto released = [&] { return gate->held[range->lowerBound]; };
                    // Waits at most 30 seconds, giving up the lock meanwhile; a forgotten release
                    // makes the load throw instead of hanging the test.
                    if (!gate->changed.wait_for(lock, std::chrono::seconds(30), released)) {
                        throw std::runtime_error("the test never released the held load");
                    }
                }
            }
            // The real read runs outside the lock, so a held load never blocks other loads from
            // being noted.
            return live.getRecords(range);
        };
        return storage;
    }

    std::function<void(DependencyValues&)> dependencies() {
        return [this](DependencyValues& values) {
            // Each call builds the date from the atomic, so moving the clock mid-test changes what
            // later loads see.
            values.set<NowKey>([now = nowSeconds] { return Date(now->load()); });
            values.set<CalendarKey>(CalendarKey::fixed(zone));
            values.set<SessionRecordStorage>(storage());
        };
    }

    // A free-form session with no task and no activities; an empty end means it is still running.
    static SessionRecord session(std::uint64_t id, std::string title, Date start, std::optional<Date> end) {
        return SessionRecord{.id = Uuid::fromInt(id),
                             .taskID = std::nullopt,
                             .taskTitle = std::move(title),
                             .startTime = start,
                             .endTime = end,
                             .sessionType = SessionType::freeForm(),
                             .activities = {}};
    }
    void add(const SessionRecord& record) { database->startRecord(record); }

    TempDir folder;
    // Declared after the folder, so the folder exists before the database opens in it.
    std::shared_ptr<AppDatabase> database = AppDatabase::open(folder.path());
    LocalCalendar zone = LocalCalendar::named("Europe/Berlin").value();
    std::shared_ptr<std::atomic<double>> nowSeconds = std::make_shared<std::atomic<double>>(0);
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

}  // namespace testing
}  // namespace tavlen
