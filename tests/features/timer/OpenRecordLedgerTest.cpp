/*
 * Tests OpenRecordLedger, which writes a record's start (open), its end (close) or a whole
 * finished record (store) to a session-record storage. The storage is one of three kinds: an
 * in-memory store, a database whose writes can be switched to refused, or a storage whose
 * startRecord throws on demand. The tests check four things. A close that arrives before its open
 * is kept and applied when the open comes. A refused write is reported once on standard error and
 * replayed in order ahead of the next write. The kept writes and the kept ends are each capped by
 * the ledger's own limits, with the oldest dropped first.
 */
#include "features/timer/OpenRecordLedger.h"

#include "features/timer/TimerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// An open record: no task, title "No Task", start Date(100), no end, free-form type.
SessionRecord openRecord(std::uint64_t id) {
    return SessionRecord{Uuid::fromInt(id), std::nullopt, "No Task", Date(100), std::nullopt,
                         SessionType::freeForm(), {}};
}

// Same id and start, but with the given end and a one-minute pomodoro type.
SessionRecord completedRecord(std::uint64_t id, Date end) {
    auto record = openRecord(id);
    record.endTime = end;
    record.sessionType = SessionType::pomodoro(1, BreakType::shortBreak);
    return record;
}

TEST(OpenRecordLedgerTest, ARecordIsClosedWhicheverOfItsOpeningAndClosingReachesTheLedgerFirst) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    OpenRecordLedger ledger;

    ledger.open(storage, openRecord(1));
    ledger.close(storage, Uuid::fromInt(1), Date(200));

    // The close comes first here, so the ledger must hold end 300 until record 2 is opened.
    ledger.close(storage, Uuid::fromInt(2), Date(300));
    ledger.open(storage, openRecord(2));

    const auto records = sessions.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].endTime, Date(200));
    EXPECT_EQ(records[1].endTime, Date(300));
    // Two starts in all: the early close did not write a start of its own.
    EXPECT_EQ(sessions.starts(), 2);
}

TEST(OpenRecordLedgerTest, ClosingARecordStoredElsewhereEndsIt) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    // Started on the storage directly, so the ledger closes a record it never opened.
    storage.startRecord(openRecord(5));
    OpenRecordLedger ledger;
    ledger.close(storage, Uuid::fromInt(5), Date(400));
    EXPECT_EQ(sessions.records().at(0).endTime, Date(400));
}

// The exact line the ledger prints, e.g. ("the work record", 1, "refused") gives "tavlen: the work
// record <uuid of 1> was not written: refused" plus a newline.
std::string notWritten(const std::string& what, std::uint64_t id, const std::string& why) {
    return "tavlen: " + what + " " + Uuid::fromInt(id).toString() + " was not written: " + why + "\n";
}

// Each write made while the file refuses writes is said once, however often it is tried
// again, and reaches the file before the next write once the file takes writes again: each
// end behind its record, also the end that came before its opening.
TEST(OpenRecordLedgerTest, RefusedWritesAreKeptAndWrittenInTheirOrderBeforeTheNextOne) {
    testing::RefusingSessionDatabase file;
    const auto storage = file.storage();
    OpenRecordLedger ledger;
    file.refuse(true);
    ::testing::internal::CaptureStderr();
    ledger.open(storage, openRecord(1));
    ledger.close(storage, Uuid::fromInt(2), Date(300));
    ledger.close(storage, Uuid::fromInt(1), Date(200));
    ledger.store(storage, completedRecord(3, Date(250)));
    ledger.open(storage, openRecord(2));
    // Five calls give five lines in call order; the close of 2 is reported even though its record
    // has not been opened yet.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              notWritten("the work record", 1, "refused") + notWritten("the end of the work record", 2, "refused") +
                  notWritten("the end of the work record", 1, "refused") + notWritten("the work record", 3, "refused") +
                  notWritten("the work record", 2, "refused"));
    // Nothing reached the database while it refused.
    EXPECT_EQ(file.database().getRecords(std::nullopt), std::vector<SessionRecord>());

    file.refuse(false);
    ::testing::internal::CaptureStderr();
    ledger.store(storage, completedRecord(4, Date(400)));
    // The replayed writes are not reported again.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The order is 1, 3, 2, 4: the kept writes first, in the order they were made, then the new
    // one, with record 2 written at its opening.
    EXPECT_EQ(file.idsInWrittenOrder(),
              (std::vector<Uuid>{Uuid::fromInt(1), Uuid::fromInt(3), Uuid::fromInt(2), Uuid::fromInt(4)}));
    std::map<Uuid, std::optional<Date>> ends;
    for (const auto& record : file.database().getRecords(std::nullopt)) ends[record.id] = record.endTime;
    EXPECT_EQ(ends, (std::map<Uuid, std::optional<Date>>{{Uuid::fromInt(1), Date(200)},
                                                         {Uuid::fromInt(2), Date(300)},
                                                         {Uuid::fromInt(3), Date(250)},
                                                         {Uuid::fromInt(4), Date(400)}}));
}

// A write that can never succeed must not hold memory forever: beyond the limit the oldest
// kept write is given up, said so, and the others still come in.
TEST(OpenRecordLedgerTest, KeptWritesAreBoundedOldestFirst) {
    testing::InMemorySessionStore sessions;
    auto storage = sessions.storage();
    bool refusing = true;
    // Wraps the original startRecord, captured by value, so the same storage starts accepting once
    // `refusing` is cleared.
    storage.startRecord = [store = storage.startRecord, &refusing](const SessionRecord& record) {
        if (refusing) throw std::runtime_error("disk full");
        store(record);
    };
    OpenRecordLedger ledger;
    const auto limit = OpenRecordLedger::keptWritesLimit;
    ::testing::internal::CaptureStderr();
    // Stores ids 0 to limit, one more than the ledger keeps; every one fails.
    for (std::uint64_t i = 0; i <= limit; ++i) ledger.store(storage, completedRecord(i, Date(200)));
    const auto said = ::testing::internal::GetCapturedStderr();
    // There are limit + 1 "not written" lines plus one "given up" line; with a limit of 3, ids 0–3
    // give 4 failures and 1 give-up, 5 lines in all.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), static_cast<std::ptrdiff_t>(limit + 2));
    EXPECT_TRUE(said.ends_with(notWritten("the work record", limit, "disk full") + "tavlen: the work record " +
                               Uuid::fromInt(0).toString() + " is given up unwritten: " + std::to_string(limit) +
                               " later writes wait behind it\n"))
        << said.substr(said.size() - std::min<std::size_t>(said.size(), 400));

    refusing = false;
    // This write brings in the kept ids 1 to limit first, so limit + 1 records land, and id 0 is
    // absent.
    ledger.store(storage, completedRecord(limit + 1, Date(200)));
    const auto records = sessions.records();
    ASSERT_EQ(records.size(), limit + 1);
    EXPECT_EQ(records.front().id, Uuid::fromInt(1));
    EXPECT_EQ(records.back().id, Uuid::fromInt(limit + 1));
}

TEST(OpenRecordLedgerTest, EndsKeptForOpeningsThatNeverComeAreBounded) {
    testing::InMemorySessionStore sessions;
    const auto storage = sessions.storage();
    OpenRecordLedger ledger;
    const auto limit = OpenRecordLedger::keptEndsLimit;
    // One close more than keptEndsLimit, ids 0 to limit, with no openings, so the oldest kept end,
    // id 0, is pushed out.
    for (std::uint64_t i = 0; i <= limit; ++i) ledger.close(storage, Uuid::fromInt(i), Date(500));
    // The oldest kept end was dropped; the newest is still honoured.
    ledger.open(storage, openRecord(0));
    ledger.open(storage, openRecord(limit));
    const auto records = sessions.records();
    ASSERT_EQ(records.size(), 2u);
    // Record 0 was opened with no end because its kept end had been dropped.
    EXPECT_FALSE(records[0].endTime.has_value());
    EXPECT_EQ(records[1].endTime, Date(500));
}

}  // namespace
}  // namespace tavlen
