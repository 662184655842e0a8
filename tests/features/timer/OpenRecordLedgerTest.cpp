#include "features/timer/OpenRecordLedger.h"

#include "features/timer/TimerTestSupport.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

SessionRecord openRecord(std::uint64_t id) {
    return SessionRecord{Uuid::fromInt(id), std::nullopt, "No Task", Date(100), std::nullopt,
                         SessionType::freeForm(), {}};
}

TEST(OpenRecordLedgerTest, ARecordIsClosedWhicheverOfItsOpeningAndClosingReachesTheLedgerFirst) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    OpenRecordLedger ledger;

    ledger.open(storage, openRecord(1));
    ledger.close(storage, Uuid::fromInt(1), Date(200));

    ledger.close(storage, Uuid::fromInt(2), Date(300));
    ledger.open(storage, openRecord(2));

    const auto records = sessions.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].endTime, Date(200));
    EXPECT_EQ(records[1].endTime, Date(300));
    EXPECT_EQ(sessions.starts(), 2);
}

TEST(OpenRecordLedgerTest, ClosingARecordStoredElsewhereEndsIt) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    storage.startRecord(openRecord(5));
    OpenRecordLedger ledger;
    ledger.close(storage, Uuid::fromInt(5), Date(400));
    EXPECT_EQ(sessions.records().at(0).endTime, Date(400));
}

TEST(OpenRecordLedgerTest, StorageFailuresAreDroppedAndLeaveTheLedgerUsable) {
    auto failing = SessionRecordStorage::testValue();
    failing.startRecord = [](const SessionRecord&) { throw std::runtime_error("disk full"); };
    failing.endRecord = [](const Uuid&, Date) { throw std::runtime_error("disk full"); };
    OpenRecordLedger ledger;
    EXPECT_NO_THROW(ledger.open(failing, openRecord(1)));
    EXPECT_NO_THROW(ledger.close(failing, Uuid::fromInt(1), Date(200)));

    testing::InMemorySessionStore sessions;
    ledger.close(failing, Uuid::fromInt(2), Date(300));
    ledger.open(sessions.storage(), openRecord(2));
    EXPECT_EQ(sessions.records().at(0).endTime, Date(300));
}

TEST(OpenRecordLedgerTest, EndsKeptForOpeningsThatNeverComeAreBounded) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    OpenRecordLedger ledger;
    const auto limit = OpenRecordLedger::keptEndsLimit;
    for (std::uint64_t i = 0; i <= limit; ++i) ledger.close(storage, Uuid::fromInt(i), Date(500));
    // The oldest kept end was dropped; the newest is still honoured.
    ledger.open(storage, openRecord(0));
    ledger.open(storage, openRecord(limit));
    const auto records = sessions.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].endTime.has_value());
    EXPECT_EQ(records[1].endTime, Date(500));
}

}  // namespace
}  // namespace tavlen
