/*
 * Tests the three ways of making a SessionRecordStorage. `testValue` ignores every write, returns
 * nothing and creates no database file. `over` passes each operation to the database it is given,
 * lets that database's errors through unchanged, and runs calls from several threads one after
 * another. `liveValue` opens no database and throws from every operation. The fixture supplies the
 * folder, `openDatabase`, the record and activity builders and the `now` clock.
 */
#include "SessionDatabaseFixture.h"

#include "storage/SessionRecordStorage.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tavlen::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An empty subclass, so these tests share the fixture's setup under their own suite name.
class SessionRecordStorageTest : public SessionDatabaseFixture {};

TEST_F(SessionRecordStorageTest, testValueNeverFailsAndTouchesNothing) {
    const auto storage = SessionRecordStorage::testValue();
    const auto record = freeForm(1, Date(0), std::nullopt);
    storage.startRecord(record);
    storage.startRecord(record);
    storage.endRecord(record.id, Date(60));
    EXPECT_THAT(storage.getRecords(std::nullopt), IsEmpty());
    EXPECT_THAT(storage.getRecordsForDate(Date(0)), IsEmpty());
    EXPECT_EQ(storage.addActivities(record.id, {activity(2, Date(1), "a")}), 0);
    EXPECT_EQ(storage.addActivitiesToDate(Date(0), {activity(2, Date(1), "a")}), 0);
    EXPECT_THAT(storage.getDailySummaries(DateRange{Date(0), Date(86400)}), IsEmpty());
    // Besides returning nothing, the test value must leave the fixture's folder without a database
    // file.
    EXPECT_FALSE(std::filesystem::exists(folder / AppDatabase::fileName));
}

TEST_F(SessionRecordStorageTest, liveOperationsPassThroughToTheDatabase) {
    const auto storage = SessionRecordStorage::over(openDatabase());
    const Date day = berlin(2024, 5, 14);
    // Moves the fixture's clock a full day past `day`, so the day under test lies wholly in the
    // past.
    now = day + 86400;
    const auto record = freeForm(1, day + 3600, std::nullopt, Uuid::fromInt(7));
    storage.startRecord(record);
    // The database's own error comes back unchanged.
    EXPECT_THROW(storage.startRecord(record), SQLite::Exception);
    // Ending an id that was never started raises nothing.
    EXPECT_NO_THROW(storage.endRecord(Uuid::fromInt(2), day));
    storage.endRecord(record.id, day + 7200);
    EXPECT_EQ(storage.addActivities(record.id, {activity(3, day + 4000, "a")}), 1);
    // The count returned is the number of activities added, here two.
    EXPECT_EQ(storage.addActivitiesToDate(day, {activity(4, day + 5000, "b"), activity(5, day + 9000, "c")}), 2);
    // The range covers the day's 86400 seconds, from 0 to 86399. Besides the started record, it
    // holds one under Uuid::fromInt(1000), which is listed first.
    EXPECT_THAT(idsOf(storage.getRecords(DateRange{day, day + 86399})), ElementsAre(Uuid::fromInt(1000), record.id));
    EXPECT_EQ(storage.getRecordsForDate(day + 10).size(), 2u);
    const auto summaries = storage.getDailySummaries(DateRange{day, day + 86399});
    ASSERT_EQ(summaries.size(), 1u);
    // The 60 is the hour the record ran, from day+3600 to day+7200 seconds.
    EXPECT_EQ(summaries.at(day).totalFocusMinutes, 60 + 15);
}

// Four threads each start, end, extend and read ten records of their own against one storage; all
// 40 must be complete afterwards.
TEST_F(SessionRecordStorageTest, callsFromManyThreadsAtOnceAreCarriedOutOneAtATime) {
    const auto storage = SessionRecordStorage::over(openDatabase());
    constexpr int threadCount = 4;
    constexpr int perThread = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                try {
                    // Ids run from 1 to 40 without overlap: thread 0 gets 1 to 10, and thread 3
                    // with i = 9 gets 3*10+9+1 = 40.
                    const auto id = static_cast<std::uint64_t>(t * perThread + i + 1);
                    storage.startRecord(freeForm(id, Date(id), std::nullopt));
                    // Each record ends 60 seconds after it starts.
                    storage.endRecord(Uuid::fromInt(id), Date(id + 60.0));
                    // Appended: "s" + std::to_string(id) trips a false -Wrestrict of GCC 12 at -O3.
                    const auto name = std::string("s").append(std::to_string(id));
                    storage.addActivities(Uuid::fromInt(id), {activity(id, Date(id), name)});
                    storage.getRecords(DateRange{Date(0), Date(id)});
                } catch (const std::exception&) {
                    // Caught and counted here, because an exception leaving a std::thread's
                    // function would call std::terminate.
                    ++failures;
                }
            }
        });
    }
    // All threads are joined before `failures` and the stored records are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    const auto records = storage.getRecords(std::nullopt);
    // The count is 4 threads times 10 records, 40 in all.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(threadCount * perThread));
    for (const auto& record : records) {
        EXPECT_TRUE(record.endTime);
        EXPECT_EQ(record.activities.size(), 1u);
    }
}

// The process's database is opened as the desktop program starts and handed to its store;
// a read of the key elsewhere must not open one in the middle of a session, where a failure
// to open could only end the process.
TEST_F(SessionRecordStorageTest, liveValueOpensNoDatabaseAndEachOperationThrows) {
    // The test gets its own home, whose data folder is checked at the end to stay unmade.
    ScopedXdgHome home;
    const auto storage = SessionRecordStorage::liveValue();
    const auto record = freeForm(1, Date(0), Date(60));
    const DateRange range{Date(0), Date(86400)};
    // Each entry pairs a name with a call, so a failing expectation names the operation that did
    // not throw.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"getRecords", [&] { storage.getRecords(std::nullopt); }},
        {"getRecordsForDate", [&] { storage.getRecordsForDate(Date(0)); }},
        {"startRecord", [&] { storage.startRecord(record); }},
        {"endRecord", [&] { storage.endRecord(record.id, Date(60)); }},
        {"addActivities", [&] { storage.addActivities(record.id, {activity(2, Date(1), "a")}); }},
        {"addActivitiesToDate", [&] { storage.addActivitiesToDate(Date(0), {activity(2, Date(1), "a")}); }},
        {"getDailySummaries", [&] { storage.getDailySummaries(range); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_THROW(operation(), std::runtime_error) << name;
    }
    // Even after seven refused operations, the program's folder under the data home does not
    // exist.
    EXPECT_FALSE(std::filesystem::exists(home.dataHome() / "tavlen"));
}

}  // namespace
}  // namespace tavlen::testing
