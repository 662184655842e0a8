/*
 * Tests TimerFeature's reducer and effects through TestStores made by the TimerTest fixture. The
 * fixture gives a virtual clock the tests advance or jump, an in-memory session store that shows
 * what was written, and `notices` that collects posted notifications. Most tests send an action
 * together with the exact state change expected, then receive what its effects feed back:
 * TimerTicked from the countdown, or RecordPartialSession when a focus stage is cut short. The
 * records checked come in pairs: a free-form work record per stage and a pomodoro record whose
 * focus minutes come from the elapsed seconds. The cases cover overtime notices, catching up after
 * a suspend, the break cycle, paused starts, task switches, custom lengths, cancelling while a
 * notice is held, and int64 saturation.
 */
#include "features/timer/TimerFeature.h"

#include "features/timer/TimerTestSupport.h"
#include "support/HeldNotifications.h"
#include "support/ReturnsUnblocked.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using testing::TimerTest;
using State = TimerFeature::State;
using Action = TimerFeature::Action;

// The extreme lengths fed to the settings in the saturation test.
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

SessionRecord workRecord(Uuid id, std::optional<Uuid> task, std::string title, Date start, std::optional<Date> end) {
    return SessionRecord{id, task, std::move(title), start, end, SessionType::freeForm(), {}};
}

SessionRecord pomodoro(Uuid id, std::optional<Uuid> task, std::string title, Date start, Date end,
                       std::int64_t minutes, BreakType breakType) {
    return SessionRecord{id, task, std::move(title), start, end, SessionType::pomodoro(minutes, breakType), {}};
}

TEST_F(TimerTest, FocusStageCountsDownNoticesItsEndOnceAndThenEveryHalfMinuteOfOvertime) {
    auto store = makeStore();
    // The first record, id(0), starts at 0 with 1500 seconds to go.
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    // After 1499 s, 1 s still remains, so no notice is due yet.
    store->advance(1499s);
    store->skipReceivedActions();
    letEffectsFinish(*store);
    EXPECT_TRUE(notices.take().empty());

    store->advance(1s);
    // The 1500th second reaches zero, and that alone posts focusComplete.
    store->receive(TimerFeature::TimerTicked{}, [](State& s) { s.status = SessionStatus::focusing(0); });
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), std::vector<TimerNotice>{TimerNotice::focusComplete()});

    store->advance(29s);
    store->skipReceivedActions();
    store->advance(1s);
    // Overtime notices fall only on multiples of 30 s past zero: at −30 and −60, and none in
    // between.
    store->receive(TimerFeature::TimerTicked{}, [](State& s) { s.status = SessionStatus::focusing(-30); });
    store->advance(30s);
    store->skipReceivedActions();
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(),
              (std::vector<TimerNotice>{
                  {"Focus Overtime!", "0分30秒超過中。休憩しましょう。", "tavlen-overtime-30"},
                  {"Focus Overtime!", "1分超過中。休憩しましょう。", "tavlen-overtime-60"},
              }));
    EXPECT_EQ(store->state().status, SessionStatus::focusing(-60));

    // 1560 seconds of focus: 26 minutes, the partial record ending 26 minutes after its start.
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // 1560 s of focus floors to 26 minutes; there is no task and the title is empty.
    store->receive(TimerFeature::RecordPartialSession{at(0), 26, std::nullopt, ""});
    letEffectsFinish(*store);
    // The work record ends at the wall clock, 1560; the pomodoro ends at start + 26 × 60, here
    // also 1560.
    EXPECT_EQ(sessions.records(), (std::vector<SessionRecord>{
                                      workRecord(id(0), std::nullopt, "No Task", at(0), at(1560)),
                                      pomodoro(id(1), std::nullopt, "No Task", at(0), at(1560), 26,
                                               BreakType::shortBreak),
                                  }));
}

TEST_F(TimerTest, EachTickPostsTheNoticeItsStageAndRemainingTimeCallFor) {
    struct Case {
        SessionStatus before;
        std::optional<TimerNotice> notice;
        std::int64_t seconds = 1;  // more after a suspend: only the last notice due is posted
    };
    // Each case ticks `before` by `seconds`. Focus reaching 0 posts focusComplete (1 → 0), but a
    // break reaching 0 posts nothing (1 → 0, 10 → 0). Overtime notices go to the last 30-second
    // mark crossed: breakTime(10) − 7200 = −7190 gives breakOvertime(7170), and focusing(300) −
    // 1200 = −900 gives focusOvertime(900) alone.
    const std::vector<Case> cases = {
        {SessionStatus::focusing(2), std::nullopt},
        {SessionStatus::focusing(1), TimerNotice{"Focus Complete!", "フォーカス完了。休憩しましょう。", "tavlen-focus-complete"}},
        {SessionStatus::focusing(0), std::nullopt},
        {SessionStatus::focusing(-29), TimerNotice{"Focus Overtime!", "0分30秒超過中。休憩しましょう。", "tavlen-overtime-30"}},
        {SessionStatus::focusing(-30), std::nullopt},
        {SessionStatus::focusing(-3599), TimerNotice{"Focus Overtime!", "60分超過中。休憩しましょう。", "tavlen-overtime-3600"}},
        {SessionStatus::breakTime(1), std::nullopt},
        {SessionStatus::breakTime(-29),
         TimerNotice{"Break Overtime!", "0分30秒超過中。集中を始めましょう。", "tavlen-break-overtime-30"}},
        {SessionStatus::longBreak(-89),
         TimerNotice{"Break Overtime!", "1分30秒超過中。集中を始めましょう。", "tavlen-break-overtime-90"}},
        {SessionStatus::longBreak(-3629),
         TimerNotice{"Break Overtime!", "60分30秒超過中。集中を始めましょう。", "tavlen-break-overtime-3630"}},
        {SessionStatus::focusing(300), std::nullopt, 299},
        {SessionStatus::focusing(300), TimerNotice::focusComplete(), 300},
        {SessionStatus::focusing(300), TimerNotice::focusComplete(), 329},
        {SessionStatus::focusing(300), TimerNotice::focusOvertime(30), 330},
        {SessionStatus::focusing(300), TimerNotice::focusOvertime(900), 1200},
        {SessionStatus::focusing(-31), std::nullopt, 28},  // the 30 seconds were noticed before
        {SessionStatus::focusing(-31), TimerNotice::focusOvertime(60), 29},
        {SessionStatus::breakTime(10), std::nullopt, 10},
        {SessionStatus::breakTime(10), TimerNotice::breakOvertime(7170), 7200},
        {SessionStatus::longBreak(-1), TimerNotice::breakOvertime(7200), 7199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.notice ? c.notice->identifier : "no notice") + " after " + std::to_string(c.seconds));
        State initial;
        initial.status = c.before;
        auto store = makeStore(initial);
        // The stage is kept and only the remaining time drops by the tick's seconds.
        store->send(TimerFeature::TimerTicked{c.seconds}, [&](State& s) {
            s.status = SessionStatus::clockedIn(
                TimerActivityState{c.before.activity()->stage, c.before.activity()->timeRemaining - c.seconds});
        });
        letEffectsFinish(*store);
        const auto expected = c.notice ? std::vector<TimerNotice>{*c.notice} : std::vector<TimerNotice>{};
        EXPECT_EQ(notices.take(), expected);
    }

    auto clockedOut = makeStore();
    // A tick while clocked out changes no state.
    clockedOut->send(TimerFeature::TimerTicked{});
}

TEST_F(TimerTest, AfterASuspendTheCountdownCatchesUpInOneStepAndTheRecordsKeepTheWallClock) {
    auto store = makeStore();
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    store->advance(10s);
    store->skipReceivedActions();

    // Suspended for 20 minutes in the middle of the focus stage: one tick, no notice.
    store->clock().jump(20min);
    // 1500 − 10 − 1200 = 290.
    store->receive(TimerFeature::TimerTicked{1200}, [](State& s) { s.status = SessionStatus::focusing(290); });
    EXPECT_EQ(store->pendingCount(), 0u);
    letEffectsFinish(*store);
    EXPECT_TRUE(notices.take().empty());

    // Across the end of the stage, then two hours into overtime: one notice each time.
    store->clock().jump(300s);
    // 290 − 300 = −10 crosses the end of the stage but not the 30 s mark, so only focusComplete is
    // posted.
    store->receive(TimerFeature::TimerTicked{300}, [](State& s) { s.status = SessionStatus::focusing(-10); });
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), std::vector<TimerNotice>{TimerNotice::focusComplete()});
    store->clock().jump(2h);
    // −10 − 7200 = −7210; the last mark crossed is 7200 s, so one overtime notice for it.
    store->receive(TimerFeature::TimerTicked{7200}, [](State& s) { s.status = SessionStatus::focusing(-7210); });
    EXPECT_EQ(store->pendingCount(), 0u);
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), (std::vector<TimerNotice>{
                                  {"Focus Overtime!", "120分超過中。休憩しましょう。", "tavlen-overtime-7200"}}));

    // The countdown goes on by the second from there.
    store->advance(1s);
    store->receive(TimerFeature::TimerTicked{}, [](State& s) { s.status = SessionStatus::focusing(-7211); });

    // 8711 seconds of focus: 145 whole minutes, the records closed at the wall-clock end.
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // 8711 s floors to 145 minutes.
    store->receive(TimerFeature::RecordPartialSession{at(0), 145, std::nullopt, ""});
    letEffectsFinish(*store);
    // The work record ends at the wall clock, 8711, and the pomodoro at 145 × 60 = 8700.
    EXPECT_EQ(sessions.records(), (std::vector<SessionRecord>{
                                      workRecord(id(0), std::nullopt, "No Task", at(0), at(8711)),
                                      pomodoro(id(1), std::nullopt, "No Task", at(0), at(8700), 145,
                                               BreakType::shortBreak),
                                  }));
}

// Drives the timer through taps, letting two minutes of focus or break pass before each.
class TimerCycleTest : public TimerTest {
protected:
    // Every tap lets 120 s pass first, so each stage lasts two minutes and its pomodoro counts 2
    // minutes.
    void tap(testing::TestStore<TimerFeature>& store, Action action) {
        store.advance(120s);
        store.skipReceivedActions();
        store.store().send(std::move(action));
        store.skipReceivedActions();
    }
};

TEST_F(TimerCycleTest, EveryFourthBreakIsLongAndTheLongBreakButtonDoesNotCount) {
    auto store = makeStore();
    store->exhaustive = false;
    store->store().send(TimerFeature::ClockInTapped{});
    struct Step {
        Action tap;
        TimerActivityState::Stage stage;
        std::int64_t completed;
    };
    using Stage = TimerActivityState::Stage;
    const TimerFeature::StartBreakTapped breakTap;
    const TimerFeature::SkipBreakTapped skip;
    // completedPomodoros rises only with StartBreakTapped, and the 4th and 8th counted breaks are
    // long. StartLongBreakTapped gives a long break but leaves the count at 3.
    const std::vector<Step> steps = {
        {breakTap, Stage::breakTime, 1}, {skip, Stage::focusing, 1},
        {breakTap, Stage::breakTime, 2}, {skip, Stage::focusing, 2},
        {breakTap, Stage::breakTime, 3}, {skip, Stage::focusing, 3},
        {TimerFeature::StartLongBreakTapped{}, Stage::longBreak, 3}, {skip, Stage::focusing, 3},
        {breakTap, Stage::longBreak, 4}, {skip, Stage::focusing, 4},
        {breakTap, Stage::breakTime, 5}, {skip, Stage::focusing, 5},
        {breakTap, Stage::breakTime, 6}, {skip, Stage::focusing, 6},
        {breakTap, Stage::breakTime, 7}, {skip, Stage::focusing, 7},
        {breakTap, Stage::longBreak, 8},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        tap(*store, steps[i].tap);
        ASSERT_TRUE(store->state().status.isClockedIn());
        EXPECT_EQ(store->state().status.activity()->stage, steps[i].stage);
        EXPECT_EQ(store->state().completedPomodoros, steps[i].completed);
    }
    tap(*store, TimerFeature::ClockOutTapped{});
    letEffectsFinish(*store);

    std::vector<std::pair<BreakType, std::int64_t>> pomodoros;
    for (const auto& record : sessions.records()) {
        if (const auto* p = record.sessionType.asPomodoro()) pomodoros.emplace_back(p->breakType, p->focusMinutes);
        EXPECT_TRUE(record.endTime.has_value()) << record.id.toString();
    }
    const auto s = std::pair{BreakType::shortBreak, std::int64_t{2}};
    const auto l = std::pair{BreakType::longBreak, std::int64_t{2}};
    // The fourth entry is the partial record of the long-break button.
    EXPECT_EQ(pomodoros, (std::vector{s, s, s, s, l, s, s, s, l}));
    // The count matches the 17 steps; the task-switch test below shows that clock-in and clock-out
    // post no notice there.
    EXPECT_EQ(notices.all().size(), 17u);
}

TEST_F(TimerTest, WithAutomaticStartOffEachNewStageWaitsPausedUntilResumed) {
    State initial;
    initial.autoStartNextSession.set(false);
    auto store = makeStore(std::move(initial));
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    store->advance(60s);
    store->skipReceivedActions();

    // The break starts paused. Leaving focus at 60 s writes records for one minute of focus.
    store->send(TimerFeature::StartBreakTapped{}, [](State& s) {
        s.completedPomodoros = 1;
        s.currentTotalSeconds = 300;
        s.status = SessionStatus::breakTime(300);
        s.isPaused = true;
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    store->advance(10s);
    // While paused, 10 s pass with no tick pending.
    EXPECT_EQ(store->pendingCount(), 0u);
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), std::vector<TimerNotice>{TimerNotice::shortBreakStart()});
    EXPECT_EQ(sessions.records(),
              (std::vector<SessionRecord>{
                  workRecord(id(0), std::nullopt, "No Task", at(0), at(60)),
                  pomodoro(id(1), std::nullopt, "No Task", at(0), at(60), 1, BreakType::shortBreak),
              }));

    store->send(TimerFeature::ResumeTimerTapped{}, [](State& s) { s.isPaused = false; });
    store->advance(1s);
    // Only after the resume does the countdown tick again.
    store->receive(TimerFeature::TimerTicked{}, [](State& s) { s.status = SessionStatus::breakTime(299); });

    // The new focus stage opens record id(2) at 60 + 10 + 1 = 71 s even though it starts paused.
    store->send(TimerFeature::SkipBreakTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.isPaused = true;
        s.sessionStartTime = at(71);
        s.currentRecordID = id(2);
    });
    store->advance(10s);
    EXPECT_EQ(store->pendingCount(), 0u);
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), std::vector<TimerNotice>{TimerNotice::focusStart()});

    store->send(TimerFeature::ResumeTimerTapped{}, [](State& s) { s.isPaused = false; });
    store->advance(1s);
    store->receive(TimerFeature::TimerTicked{}, [](State& s) { s.status = SessionStatus::focusing(1499); });

    store->send(TimerFeature::StartLongBreakTapped{}, [](State& s) {
        s.currentTotalSeconds = 900;
        s.status = SessionStatus::longBreak(900);
        s.isPaused = true;
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // 11 s of focus since 71 s still gives one minute.
    store->receive(TimerFeature::RecordPartialSession{at(71), 1, std::nullopt, ""});
    store->advance(10s);
    EXPECT_EQ(store->pendingCount(), 0u);
    letEffectsFinish(*store);
    EXPECT_EQ(notices.take(), std::vector<TimerNotice>{TimerNotice::longBreakStart()});

    // Clocking out leaves the pause flag as it was.
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) { s.status = SessionStatus::clockedOut(); });
    // While clocked out no stage begins and no countdown runs, whatever the buttons say.
    store->send(TimerFeature::StartLongBreakTapped{});
    // The resume clears the pause flag even while clocked out, yet below no tick follows.
    store->send(TimerFeature::ResumeTimerTapped{}, [](State& s) { s.isPaused = false; });
    store->advance(5s);
    EXPECT_EQ(store->pendingCount(), 0u);
}

TEST_F(TimerTest, TaskSwitchesAndTheLongBreakButtonWriteTheFocusOfEachTaskSinceItBegan) {
    const auto taskA = Uuid::fromInt(100);
    const auto taskB = Uuid::fromInt(200);
    auto store = makeStore();
    // SetFocusedTask only changes the task fields; no record is touched.
    store->send(TimerFeature::SetFocusedTask{taskA, "Write report"}, [&](State& s) {
        s.focusedTaskID = taskA;
        s.focusedTaskTitle = "Write report";
    });
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    store->advance(185s);
    store->skipReceivedActions();

    // The countdown runs on; the new task's part of the stage starts at the switch.
    store->send(TimerFeature::SwitchTask{taskB, "", 40}, [&](State& s) {
        s.focusedTaskID = taskB;
        s.focusedTaskTitle = "";
        s.customFocusDurationMin = 40;
        s.sessionStartTime = at(185);
        s.currentRecordID = id(1);
    });
    // Task A's part of the stage: 185 s floors to 3 minutes.
    store->receive(TimerFeature::RecordPartialSession{at(0), 3, taskA, "Write report"});
    store->advance(130s);
    store->skipReceivedActions();

    store->send(TimerFeature::StartLongBreakTapped{}, [](State& s) {
        s.currentTotalSeconds = 900;
        s.status = SessionStatus::longBreak(900);
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // Two minutes since the switch, not the five since the stage began.
    store->receive(TimerFeature::RecordPartialSession{at(185), 2, taskB, ""});
    // The long-break button does not count a pomodoro.
    EXPECT_EQ(store->state().completedPomodoros, 0);
    letEffectsFinish(*store);

    // The new focus length is 2400 s, from the 40 minutes the switch set; the record id is 4
    // because ids 2 and 3 went to the partial pomodoros.
    store->send(TimerFeature::SkipBreakTapped{}, [&](State& s) {
        s.currentTotalSeconds = 2400;
        s.status = SessionStatus::focusing(2400);
        s.sessionStartTime = at(315);
        s.currentRecordID = id(4);
    });
    store->advance(30s);
    store->skipReceivedActions();
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // 30 s of focus still counts as 1 minute.
    store->receive(TimerFeature::RecordPartialSession{at(315), 1, taskB, ""});
    letEffectsFinish(*store);

    // Task B's empty title is stored as "No Task", and its pomodoro ends at 185 + 120 = 305.
    EXPECT_EQ(sessions.records(),
              (std::vector<SessionRecord>{
                  workRecord(id(0), taskA, "Write report", at(0), at(185)),
                  workRecord(id(1), taskB, "No Task", at(185), at(315)),
                  pomodoro(id(2), taskA, "Write report", at(0), at(180), 3, BreakType::shortBreak),
                  pomodoro(id(3), taskB, "No Task", at(185), at(305), 2, BreakType::shortBreak),
                  workRecord(id(4), taskB, "No Task", at(315), at(345)),
                  // A partial record ends its whole minutes after its start, whenever it was cut.
                  pomodoro(id(5), taskB, "No Task", at(315), at(375), 1, BreakType::shortBreak),
              }));
    EXPECT_EQ(notices.all(), (std::vector<TimerNotice>{TimerNotice::longBreakStart(), TimerNotice::focusStart()}));
}

TEST_F(TimerCycleTest, FocusMinutesCountTheElapsedSecondsInWholeMinutesAndAtLeastOne) {
    struct Case {
        std::chrono::seconds focus;
        std::int64_t minutes;
    };
    // Each case is the seconds of focus and the minutes expected: 0 s and 59 s round up to the
    // minimum of 1, and 1625 s floors to 27.
    for (const auto& c : std::vector<Case>{{0s, 1}, {59s, 1}, {60s, 1}, {1500s, 25}, {1625s, 27}}) {
        SCOPED_TRACE(c.focus.count());
        testing::InMemorySessionStore store;
        // Each case has its own store, so records[1] is the pomodoro following the single work
        // record.
        auto timer = makeStore(State(), store.storage());
        timer->exhaustive = false;
        timer->store().send(TimerFeature::ClockInTapped{});
        timer->advance(c.focus);
        timer->skipReceivedActions();
        timer->store().send(TimerFeature::StartBreakTapped{});
        timer->store().send(TimerFeature::ClockOutTapped{});
        letEffectsFinish(*timer);
        const auto records = store.records();
        ASSERT_EQ(records.size(), 2u);
        ASSERT_TRUE(records[1].sessionType.isPomodoro());
        EXPECT_EQ(records[1].sessionType.asPomodoro()->focusMinutes, c.minutes);
    }
}

TEST_F(TimerTest, UpdateCustomDurationRescalesOnlyARunningFocusStageKeepingItsElapsedTime) {
    struct Case {
        SessionStatus before;
        std::optional<std::int64_t> minutes;
        std::int64_t total;
        SessionStatus after;
    };
    // A running focus stage keeps its elapsed time, 1500 − 600 = 900 s: with 30 minutes, 1800 −
    // 900 = 900 remain; from −125, 1800 − 1625 = 175 remain. With 10 minutes the remaining time
    // shows 0. Outside focus only the minutes are stored, and the total stays 1500.
    const std::vector<Case> cases = {
        {SessionStatus::focusing(600), 30, 1800, SessionStatus::focusing(900)},
        {SessionStatus::focusing(600), 10, 600, SessionStatus::focusing(0)},
        {SessionStatus::focusing(600), std::nullopt, 1500, SessionStatus::focusing(600)},
        {SessionStatus::focusing(-125), 30, 1800, SessionStatus::focusing(175)},
        {SessionStatus::breakTime(100), 30, 1500, SessionStatus::breakTime(100)},
        {SessionStatus::clockedOut(), 30, 1500, SessionStatus::clockedOut()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        State initial;
        initial.status = c.before;
        auto store = makeStore(initial);
        store->send(TimerFeature::UpdateCustomDuration{c.minutes}, [&](State& s) {
            s.customFocusDurationMin = c.minutes;
            s.currentTotalSeconds = c.total;
            s.status = c.after;
        });
    }
}

TEST_F(TimerTest, SettingsAreReadWhenAStageBeginsAndNeverChangeARunningOne) {
    State initial;
    // Copies of the settings' handles, taken before the move, so setting them later changes what
    // the store's state reads.
    auto focus = initial.focusDurationMin;
    auto shortBreak = initial.shortBreakDurationMin;
    focus.set(30);
    auto store = makeStore(std::move(initial));
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1800;
        s.status = SessionStatus::focusing(1800);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    // Changed while the focus stage runs; the 1800 s stage stays as it is.
    focus.set(20);
    shortBreak.set(7);
    EXPECT_EQ(store->state().status, SessionStatus::focusing(1800));
    store->send(TimerFeature::StartBreakTapped{}, [](State& s) {
        s.completedPomodoros = 1;
        s.currentTotalSeconds = 420;
        // The new break reads 7 minutes, 420 s.
        s.status = SessionStatus::breakTime(420);
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    store->send(TimerFeature::SkipBreakTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1200;
        // The next focus stage reads 20 minutes; its record is id(2) because the break wrote
        // pomodoro id(1).
        s.status = SessionStatus::focusing(1200);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(2);
    });
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    store->receive(TimerFeature::RecordPartialSession{at(0), 1, std::nullopt, ""});
    letEffectsFinish(*store);
}

TEST_F(TimerTest, ClockingInTwiceKeepsTheRunningStageAndItsRecord) {
    auto store = makeStore();
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = 1500;
        s.status = SessionStatus::focusing(1500);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    store->advance(100s);
    store->skipReceivedActions();
    // The second clock-in changes no state.
    store->send(TimerFeature::ClockInTapped{});
    letEffectsFinish(*store);
    // Only one record was started for both taps.
    EXPECT_EQ(sessions.starts(), 1);
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    store->receive(TimerFeature::RecordPartialSession{at(0), 1, std::nullopt, ""});
    letEffectsFinish(*store);
}

// A quit stops every effect and waits for them; a notice the service never answers must
// end at the stop, and the stage's record is still written after it.
TEST_F(TimerTest, StoppedEffectsGiveUpANoticeTheServiceHoldsAndStillWriteTheirRecords) {
    const struct {
        const char* name;
        SessionStatus before;
        Action action;
        int recordsStarted;
    } cases[] = {
        {"the focus stage's end", SessionStatus::focusing(1), TimerFeature::TimerTicked{1}, 0},
        {"a skipped break", SessionStatus::breakTime(10), TimerFeature::SkipBreakTapped{}, 1},
        {"a break begun early", SessionStatus::focusing(100), TimerFeature::StartBreakTapped{}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InMemorySessionStore records;
        testing::HeldNotifications service;
        State initial;
        initial.status = c.before;
        initial.sessionStartTime = at(0);
        auto store = makeStore(initial, records.storage(), service.client());
        store->exhaustive = false;
        store->store().send(c.action);
        // The service holds one notice request unanswered when the stop is issued.
        ASSERT_TRUE(service.holds(1));
        EXPECT_TRUE(testing::returnsUnblocked([&] { store->store().cancelAllEffects(); }, [&] { service.release(); }))
            << "the stop waited for the service";
        EXPECT_EQ(records.starts(), c.recordsStarted);
    }
}

TEST_F(TimerTest, EveryRecordTheTimerOpensIsClosedHoweverSoonTheStageEnds) {
    auto store = makeStore();
    store->exhaustive = false;
    auto act = [&](Action action) {
        store->store().send(std::move(action));
        store->skipReceivedActions();
    };
    const std::vector<Action> enders = {TimerFeature::ClockOutTapped{}, TimerFeature::StartBreakTapped{},
                                        TimerFeature::StartLongBreakTapped{},
                                        TimerFeature::SwitchTask{Uuid::fromInt(900), "Other", std::nullopt}};
    // 25 rounds of four enders each, every ender sent straight after the clock-in that opened the
    // record.
    for (int round = 0; round < 25; ++round) {
        for (const auto& ender : enders) {
            // Each ender comes straight after the action that opened the record, racing its
            // opening effect to the storage.
            act(TimerFeature::ClockInTapped{});
            act(ender);
            act(TimerFeature::SkipBreakTapped{});
            // Switching to no task after every ender, before the clock-out.
            act(TimerFeature::SwitchTask{std::nullopt, "", std::nullopt});
            act(TimerFeature::ClockOutTapped{});
        }
    }
    letEffectsFinish(*store);
    int work = 0;
    for (const auto& record : sessions.records()) {
        // Every record written, however quickly its stage ended, has an end.
        EXPECT_TRUE(record.endTime.has_value()) << record.id.toString();
        work += record.sessionType.isFreeForm() ? 1 : 0;
    }
    // Per round: 1 stage for the clock-out, 2 for either break (the skip opens one),
    // 3 for the switch (to the other task and back).
    EXPECT_EQ(work, 25 * 8);
}

TEST_F(TimerTest, ASwitchOutsideARunningFocusStageOrToTheSameTaskOnlyChangesTheTaskFields) {
    const auto task = Uuid::fromInt(7);
    struct Case {
        SessionStatus status;
        std::optional<Uuid> newID;
    };
    for (const auto& c : std::vector<Case>{{SessionStatus::focusing(1000), task},
                                           {SessionStatus::breakTime(100), Uuid::fromInt(8)},
                                           {SessionStatus::clockedOut(), std::nullopt}}) {
        State initial;
        initial.status = c.status;
        initial.focusedTaskID = task;
        initial.focusedTaskTitle = "Draft";
        // Only the focusing case has a running stage with a start and a record.
        if (c.status.isFocusing()) {
            initial.sessionStartTime = at(0);
            initial.currentRecordID = Uuid::fromInt(50);
        }
        auto store = makeStore(initial);
        store->send(TimerFeature::SwitchTask{c.newID, "Draft v2", 45}, [&](State& s) {
            s.focusedTaskID = c.newID;
            s.focusedTaskTitle = "Draft v2";
            s.customFocusDurationMin = 45;
        });
    }
    // Summed over the three cases: not one record was started or ended.
    EXPECT_EQ(sessions.starts() + sessions.ends(), 0);
}

TEST_F(TimerTest, HugeOrNegativeLengthsSaturateInsteadOfOverflowing) {
    State initial;
    // Settings at the int64 extremes: a focus of int64Max minutes and a long break of int64Min
    // minutes.
    initial.focusDurationMin.set(int64Max);
    initial.longBreakDurationMin.set(int64Min);
    auto store = makeStore(std::move(initial));
    store->send(TimerFeature::ClockInTapped{}, [&](State& s) {
        s.currentTotalSeconds = int64Max;
        // int64Max minutes in seconds saturates at int64Max rather than wrapping.
        s.status = SessionStatus::focusing(int64Max);
        s.sessionStartTime = at(0);
        s.currentRecordID = id(0);
    });
    store->send(TimerFeature::UpdateCustomDuration{int64Min}, [](State& s) {
        s.customFocusDurationMin = int64Min;
        s.currentTotalSeconds = int64Min;
        // A total of int64Min leaves the remaining time at 0, not negative.
        s.status = SessionStatus::focusing(0);
    });
    store->send(TimerFeature::UpdateCustomDuration{int64Max}, [](State& s) {
        s.customFocusDurationMin = int64Max;
        s.currentTotalSeconds = int64Max;
        s.status = SessionStatus::focusing(int64Max);
    });
    store->send(TimerFeature::StartLongBreakTapped{}, [](State& s) {
        s.currentTotalSeconds = int64Min;
        // The long break's length saturates at int64Min seconds.
        s.status = SessionStatus::longBreak(int64Min);
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    // Zero elapsed time still gives a one-minute partial record.
    store->receive(TimerFeature::RecordPartialSession{at(0), 1, std::nullopt, ""});
    // A tick from longBreak(int64Min) leaves the state unchanged rather than wrapping past the
    // limit.
    store->send(TimerFeature::TimerTicked{});
    store->send(TimerFeature::SkipBreakTapped{}, [](State& s) {
        s.currentTotalSeconds = int64Max;
        s.status = SessionStatus::focusing(int64Max);
        s.sessionStartTime = at(0);
        // The skip reads the saturated focus length again and opens record id(2).
        s.currentRecordID = id(2);
    });
    store->send(TimerFeature::ClockOutTapped{}, [](State& s) {
        s.status = SessionStatus::clockedOut();
        s.sessionStartTime.reset();
        s.currentRecordID.reset();
    });
    store->receive(TimerFeature::RecordPartialSession{at(0), 1, std::nullopt, ""});
    letEffectsFinish(*store);
}

}  // namespace
}  // namespace tavlen
