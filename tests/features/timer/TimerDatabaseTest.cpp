// The timer's effects against a real session database file.
#include "features/timer/TimerFeature.h"

#include "features/timer/TimerTestSupport.h"
#include "storage/AppDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using testing::TimerTest;

TEST_F(TimerTest, AWorkingSessionLeavesClosedRecordsInTheDatabase) {
    testing::TempDir folder;
    auto database = AppDatabase::open(folder.path());
    // The timer writes through SessionRecordStorage::over the database opened in a fresh temporary
    // folder.
    auto store = makeStore(TimerFeature::State(), SessionRecordStorage::over(database));
    // Not exhaustive, so actions and state changes need not be asserted one by one.
    store->exhaustive = false;
    // Advances the clock by `after`, discards the ticks that brings, sends the action, and
    // discards what it feeds back.
    auto act = [&](TimerFeature::Action action, std::chrono::seconds after) {
        store->advance(after);
        store->skipReceivedActions();
        store->store().send(std::move(action));
        store->skipReceivedActions();
    };
    const auto report = Uuid::fromInt(100);
    const auto review = Uuid::fromInt(200);
    // The timeline in seconds is: clock-in at 0, break at 1500, skip at 1800, switch at 2400,
    // clock-out at 2520.
    act(TimerFeature::SetFocusedTask{report, "Write report"}, 0s);
    act(TimerFeature::ClockInTapped{}, 0s);
    act(TimerFeature::StartBreakTapped{}, 1500s);
    act(TimerFeature::SkipBreakTapped{}, 300s);
    // The switch gives an empty title, which the record below stores as "No Task".
    act(TimerFeature::SwitchTask{review, "", std::nullopt}, 600s);
    act(TimerFeature::ClockOutTapped{}, 120s);
    letEffectsFinish(*store);

    auto records = database->getRecords(std::nullopt);
    // Sorted by id so the check does not depend on the order the writes landed.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const auto work = SessionType::freeForm();
    const auto focus = [](std::int64_t minutes) { return SessionType::pomodoro(minutes, BreakType::shortBreak); };
    // Every stage gives a free-form record and a pomodoro record. The focus minutes are 1500 s →
    // 25, 600 s → 10 and 120 s → 2. The ids run work 0, 2, 3, then pomodoros 4 and 5, because the
    // switch opens record 3 before the earlier stage's pomodoro is written.
    EXPECT_EQ(records, (std::vector<SessionRecord>{
                           {id(0), report, "Write report", at(0), at(1500), work, {}},
                           {id(1), report, "Write report", at(0), at(1500), focus(25), {}},
                           {id(2), report, "Write report", at(1800), at(2400), work, {}},
                           {id(3), review, "No Task", at(2400), at(2520), work, {}},
                           {id(4), report, "Write report", at(1800), at(2400), focus(10), {}},
                           {id(5), review, "No Task", at(2400), at(2520), focus(2), {}},
                       }));
}

// A database that refuses the timer's writes, as a full disk does, while the sessions go on:
// each refused write is named on standard error once and the timer counts on; once the
// database takes writes again, the next write brings the refused ones in before it.
TEST_F(TimerTest, WritesTheDatabaseRefusesAreSaidKeptAndWrittenBeforeTheNextOne) {
    testing::RefusingSessionDatabase file;
    auto store = makeStore(TimerFeature::State(), file.storage());
    store->exhaustive = false;
    auto act = [&](TimerFeature::Action action, std::chrono::seconds after) {
        store->advance(after);
        store->skipReceivedActions();
        store->store().send(std::move(action));
        store->skipReceivedActions();
        // Unlike the test above, this also drains effects after every action, so each refused
        // write is reported before the next action.
        letEffectsFinish(*store);
    };

    // Clock-in at 0 writes record 0's start while the database still accepts.
    act(TimerFeature::ClockInTapped{}, 0s);
    file.refuse(true);
    ::testing::internal::CaptureStderr();
    // At 1500 the end of record 0 and pomodoro 1 are refused; the skip at 1560 then opens record
    // 2, also refused.
    act(TimerFeature::StartBreakTapped{}, 1500s);
    act(TimerFeature::SkipBreakTapped{}, 60s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tavlen: the end of the work record " + id(0).toString() + " was not written: refused\n" +
                  "tavlen: the work record " + id(1).toString() + " was not written: refused\n" +
                  "tavlen: the work record " + id(2).toString() + " was not written: refused\n");
    store->advance(60s);
    store->skipReceivedActions();
    // 60 s after the skip, 1500 − 60 = 1440 remain: the refusals did not stop the countdown.
    EXPECT_EQ(store->state().status, SessionStatus::focusing(25 * 60 - 60));

    file.refuse(false);
    ::testing::internal::CaptureStderr();
    // The clock-out comes at 1560 + 540 = 2100 plus this act's advance? No: the skip act advanced
    // 60 s to 1560, 60 s more passed above, and 540 s here makes 2160. It is the first write after
    // refuse(false), so the kept writes go in ahead of it.
    act(TimerFeature::ClockOutTapped{}, 540s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    auto records = file.database().getRecords(std::nullopt);
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const auto work = SessionType::freeForm();
    const auto focus = [](std::int64_t minutes) { return SessionType::pomodoro(minutes, BreakType::shortBreak); };
    EXPECT_EQ(records, (std::vector<SessionRecord>{
                           {id(0), std::nullopt, "No Task", at(0), at(1500), work, {}},
                           {id(1), std::nullopt, "No Task", at(0), at(1500), focus(25), {}},
                           {id(2), std::nullopt, "No Task", at(1560), at(2160), work, {}},
                           {id(3), std::nullopt, "No Task", at(1560), at(2160), focus(10), {}},
                       }));
    // The refused writes were written ahead of the clock-out's record 3, in their own order.
    EXPECT_EQ(file.idsInWrittenOrder(), (std::vector<Uuid>{id(0), id(1), id(2), id(3)}));
}

}  // namespace
}  // namespace tavlen
