#pragma once

#include "base/StandardDependencies.h"
#include "clients/NotificationClient.h"
#include "features/timer/TimerFeature.h"
#include "features/timer/TimerNotice.h"
#include "storage/AppDatabase.h"
#include "storage/SessionRecordStorage.h"
#include "support/SessionRecordPrinting.h"
#include "support/TempDir.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavlen {

// Readable failures of the test store.
inline void PrintTo(const TimerFeature::State& s, std::ostream* os) {
    *os << "{status=";
    if (const auto* a = s.status.activity()) {
        *os << (a->isFocusing() ? "focusing" : a->stage == TimerActivityState::Stage::breakTime ? "breakTime" : "longBreak")
            << "(" << a->timeRemaining << ")";
    } else {
        *os << "clockedOut";
    }
    *os << " total=" << s.currentTotalSeconds << " pomodoros=" << s.completedPomodoros << " paused=" << s.isPaused
        << " task=" << (s.focusedTaskID ? s.focusedTaskID->toString() : "-") << " title='" << s.focusedTaskTitle
        << "' custom=" << (s.customFocusDurationMin ? std::to_string(*s.customFocusDurationMin) : "-") << " start="
        << (s.sessionStartTime ? std::to_string(s.sessionStartTime->secondsSinceReferenceDate()) : "-")
        << " record=" << (s.currentRecordID ? s.currentRecordID->toString() : "-") << "}";
}

inline void PrintTo(const TimerNotice& n, std::ostream* os) {
    *os << "{" << n.title << " | " << n.body << " | " << n.identifier << "}";
}

inline void PrintTo(const TimerFeature::RecordPartialSession& a, std::ostream* os) {
    *os << "RecordPartialSession{start=" << a.startTime.secondsSinceReferenceDate() << " minutes=" << a.focusMinutes
        << " task=" << (a.taskID ? a.taskID->toString() : "-") << " title='" << a.taskTitle << "'}";
}

namespace testing {

// A session store in memory with the database's rules: an identifier is stored once, and
// ending an unknown record changes nothing. Counts the calls, for tests of record churn.
class InMemorySessionStore {
public:
    SessionRecordStorage storage() {
        auto storage = SessionRecordStorage::testValue();
        storage.startRecord = [self = shared_](const SessionRecord& record) {
            std::lock_guard lock(self->mutex);
            ++self->starts;
            if (!self->records.emplace(record.id, record).second) throw std::runtime_error("duplicate record");
        };
        storage.endRecord = [self = shared_](const Uuid& id, Date end) {
            std::lock_guard lock(self->mutex);
            ++self->ends;
            if (auto found = self->records.find(id); found != self->records.end()) found->second.endTime = end;
        };
        return storage;
    }

    std::vector<SessionRecord> records() const {
        std::lock_guard lock(shared_->mutex);
        std::vector<SessionRecord> all;
        for (const auto& [id, record] : shared_->records) all.push_back(record);
        return all;
    }
    int starts() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->starts;
    }
    int ends() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->ends;
    }

private:
    struct Data {
        mutable std::mutex mutex;
        std::map<Uuid, SessionRecord> records;  // ordered by id: the test ids count up
        int starts = 0;
        int ends = 0;
    };
    std::shared_ptr<Data> shared_ = std::make_shared<Data>();
};

// A session database file in a fresh folder that can be made to refuse every write of a
// record or of its end for a while, as a full disk does.
class RefusingSessionDatabase {
public:
    AppDatabase& database() const { return *database_; }
    SessionRecordStorage storage() const { return SessionRecordStorage::over(database_); }

    void refuse(bool on) const {
        SQLite::Database connection(database_->path(), SQLite::OPEN_READWRITE);
        for (const char* change : {"INSERT", "UPDATE"}) {
            const std::string trigger = std::string("refuse_") + change;
            connection.exec(on ? "CREATE TRIGGER " + trigger + " BEFORE " + change +
                                     " ON session_record BEGIN SELECT RAISE(ABORT, 'refused'); END"
                               : "DROP TRIGGER " + trigger);
        }
    }

    // The stored records' identifiers in the order their rows were written.
    std::vector<Uuid> idsInWrittenOrder() const {
        SQLite::Database connection(database_->path(), SQLite::OPEN_READONLY);
        SQLite::Statement query(connection, "SELECT id FROM session_record ORDER BY rowid");
        std::vector<Uuid> ids;
        while (query.executeStep()) ids.push_back(Uuid::parse(query.getColumn(0).getString()).value());
        return ids;
    }

private:
    TempDir folder_;  // first: the database lives in it
    std::shared_ptr<AppDatabase> database_ = AppDatabase::open(folder_.path());
};

// Keeps every notice the timer posts.
class PostedNotices {
public:
    NotificationClient client() {
        auto client = NotificationClient::testValue();
        client.sendNotification = [self = shared_](std::string title, std::string body, std::string identifier,
                                                   std::stop_token) {
            std::lock_guard lock(self->mutex);
            self->notices.push_back({std::move(title), std::move(body), std::move(identifier)});
        };
        return client;
    }
    std::vector<TimerNotice> all() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->notices;
    }
    std::vector<TimerNotice> take() {
        std::lock_guard lock(shared_->mutex);
        return std::exchange(shared_->notices, {});
    }

private:
    struct Data {
        std::mutex mutex;
        std::vector<TimerNotice> notices;
    };
    std::shared_ptr<Data> shared_ = std::make_shared<Data>();
};

// The wall-clock instant at which the tests' manual clock starts: 2024-03-04 09:00 UTC.
inline constexpr Date testEpoch = Date::fromUnix(1709542800.0);

// Settings in memory, a test store whose wall clock moves with its manual
// clock, and storage and notification clients that keep what they are given.
class TimerTest : public ::testing::Test {
protected:
    using Store = TestStore<TimerFeature>;

    std::unique_ptr<Store> makeStore(TimerFeature::State initial = TimerFeature::State()) {
        return makeStore(std::move(initial), sessions.storage());
    }

    std::unique_ptr<Store> makeStore(TimerFeature::State initial, SessionRecordStorage storage) {
        return makeStore(std::move(initial), std::move(storage), notices.client());
    }

    std::unique_ptr<Store> makeStore(TimerFeature::State initial, SessionRecordStorage storage,
                                     NotificationClient notifications) {
        return std::make_unique<Store>(std::move(initial), TimerFeature(), [&](DependencyValues& values) {
            auto clock = values.get<ClockKey>();
            values.set<NowKey>([clock] {
                return testEpoch + std::chrono::duration<double>(clock->now()).count();
            });
            values.set<SessionRecordStorage>(storage);
            values.set<NotificationClient>(notifications);
        });
    }

    // Lets the effects that were started finish their work (storage calls, notices); only
    // countdowns sleeping on the manual clock go on.
    static void letEffectsFinish(Store& store) { store.letEffectsRun(); }

    static Date at(double secondsAfterEpoch) { return testEpoch + secondsAfterEpoch; }
    static Uuid id(std::uint64_t n) { return Uuid::fromInt(n); }

    ScopedTestDependencies dependencies;  // first: the state's settings bind in memory
    InMemorySessionStore sessions;
    PostedNotices notices;
};

}  // namespace testing
}  // namespace tavlen
