// The timer's effects against a real session database file.
#include "features/timer/TimerFeature.h"

#include "features/timer/TimerTestSupport.h"
#include "storage/AppDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using testing::TimerTest;

TEST_F(TimerTest, AWorkingSessionLeavesClosedRecordsInTheDatabase) {
    testing::TempDir folder;
    auto database = AppDatabase::open(folder.path());
    auto store = makeStore(TimerFeature::State(), SessionRecordStorage::over(database));
    store->exhaustive = false;
    auto act = [&](TimerFeature::Action action, std::chrono::seconds after) {
        store->advance(after);
        store->skipReceivedActions();
        store->store().send(std::move(action));
        store->skipReceivedActions();
    };
    const auto report = Uuid::fromInt(100);
    const auto review = Uuid::fromInt(200);
    act(TimerFeature::SetFocusedTask{report, "Write report"}, 0s);
    act(TimerFeature::ClockInTapped{}, 0s);
    act(TimerFeature::StartBreakTapped{}, 1500s);
    act(TimerFeature::SkipBreakTapped{}, 300s);
    act(TimerFeature::SwitchTask{review, "", std::nullopt}, 600s);
    act(TimerFeature::ClockOutTapped{}, 120s);
    letEffectsFinish(*store);

    auto records = database->getRecords(std::nullopt);
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const auto work = SessionType::freeForm();
    const auto focus = [](std::int64_t minutes) { return SessionType::pomodoro(minutes, BreakType::shortBreak); };
    EXPECT_EQ(records, (std::vector<SessionRecord>{
                           {id(0), report, "Write report", at(0), at(1500), work, {}},
                           {id(1), report, "Write report", at(0), at(1500), focus(25), {}},
                           {id(2), report, "Write report", at(1800), at(2400), work, {}},
                           {id(3), review, "No Task", at(2400), at(2520), work, {}},
                           {id(4), report, "Write report", at(1800), at(2400), focus(10), {}},
                           {id(5), review, "No Task", at(2400), at(2520), focus(2), {}},
                       }));
}

}  // namespace
}  // namespace tavlen
