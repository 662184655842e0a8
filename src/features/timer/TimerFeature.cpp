/*
 * Reduces the pomodoro timer's actions: clocking in and out, the countdown, breaks, task switches
 * and the work records each focus stage leaves. State holds the stage and the seconds left, the
 * stage's start and its open record's identifier; each step that ends a focus stage reads those,
 * clears them and hands the record writes to an effect that goes through the shared ledger. The
 * countdown is one cancellable effect under CancelID::timer, cancelled by clocking out and by a
 * new stage when automatic start is off, and restarted by a resume. Partial focus stages are
 * stored by sending RecordPartialSession back through the reducer.
 */
#include "features/timer/TimerFeature.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "clients/NotificationClient.h"
#include "features/timer/TimerNotice.h"
#include "model/PreferenceKeys.h"
#include "model/Saturating.h"
#include "storage/SessionRecordStorage.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace tavlen {
namespace {

using TimerAction = TimerFeature::Action;
using TimerEffect = Effect<TimerAction>;

// Lengths come from settings and tasks: a huge one must not overflow.
std::int64_t secondsOf(std::int64_t minutes) { return saturatingMultiply(minutes, 60); }

// A task's own length overrides the setting: with a custom 50 and a setting of 25 the stage lasts
// 50 minutes, and with no custom length it lasts 25.
std::int64_t focusLengthMinutes(const TimerFeature::State& state) {
    return state.customFocusDurationMin.value_or(state.focusDurationMin.get());
}

// A focus stage without a start time leaves no partial record at the stop points that check this.
bool isFocusingWithStart(const TimerFeature::State& state) {
    return state.status.isFocusing() && state.sessionStartTime.has_value();
}

// Whole minutes of focus, at least 1: the seconds the countdown ran in this stage, but
// no more than have passed since the stage's start, which a task switch moves to the
// switch so that the new task is not credited with the old one's minutes.
std::int64_t elapsedFocusMinutes(const TimerFeature::State& state, Date now) {
    // The seconds counted down are the total minus the remaining time, which goes past the total
    // in overtime; a total of 1500 with -90 remaining gives 1590.
    auto elapsed = saturatingSubtract(state.currentTotalSeconds, state.status.activity()->timeRemaining);
    // Capped by the wall-clock time since the stage's start or the last switch; a switch 300 s ago
    // caps 1590 to 300.
    if (state.sessionStartTime) elapsed = std::min(elapsed, saturatingTruncate(now - *state.sessionStartTime));
    // Whole minutes rounded down with a floor of 1: 300 gives 5, while 45, 0 or less gives 1.
    return elapsed >= 60 ? elapsed / 60 : 1;
}

// An empty title is stored as No Task.
std::string recordTitle(const std::string& title) { return title.empty() ? "No Task" : title; }

// An open record has no end and a free-form type; its end is written later by the ledger's close.
SessionRecord openWorkRecord(Uuid id, std::optional<Uuid> taskID, const std::string& title, Date start) {
    return SessionRecord{.id = id,
                         .taskID = taskID,
                         .taskTitle = recordTitle(title),
                         .startTime = start,
                         .endTime = std::nullopt,
                         .sessionType = SessionType::freeForm(),
                         .activities = {}};
}

// A finished pomodoro record, with its start, its end, the focus minutes and the break that
// follows.
SessionRecord pomodoroRecord(Uuid id, std::optional<Uuid> taskID, const std::string& title, Date start, Date end,
                             std::int64_t focusMinutes, BreakType breakType) {
    return SessionRecord{.id = id,
                         .taskID = taskID,
                         .taskTitle = recordTitle(title),
                         .startTime = start,
                         .endTime = end,
                         .sessionType = SessionType::pomodoro(focusMinutes, breakType),
                         .activities = {}};
}

// A notice must never keep an effect from writing its records: a stopped one is given up
// and the records are still written.
void post(const NotificationClient& client, const TimerNotice& notice, std::stop_token stop) {
    // Every exception from the client is swallowed, so the record writes after it in the same
    // effect still run.
    try {
        client.sendNotification(notice.title, notice.body, notice.identifier, std::move(stop));
    } catch (...) {
    }
}

TimerEffect notify(TimerNotice notice) {
    // The client is resolved now, at reduce time, and captured, so the run effect only posts.
    return TimerEffect::run([client = dependency<NotificationClient>(), notice = std::move(notice)](
                                const Send<TimerAction>& send) { post(client, notice, send.stopToken()); });
}

void countDown(Clock& clock, const Send<TimerAction>& send) {
    // The seconds each tick of the clock reports are sent as they are, and TimerTicked subtracts
    // them all at once.
    clock.timer(std::chrono::seconds(1), send.stopToken(),
                [&](std::int64_t seconds) { send(TimerFeature::TimerTicked{seconds}); });
}

TimerEffect countdown() {
    return TimerEffect::run(
               [clock = dependency<ClockKey>()](const Send<TimerAction>& send) { countDown(*clock, send); })
        .cancellable(TimerFeature::CancelID::timer, true);
}

// The stage's effect; with automatic start off it also stops the countdown, so the new
// stage waits for a resume.
TimerEffect waitUnlessAutomaticStart(TimerFeature::State& state, TimerEffect effect) {
    // With automatic start on, the countdown runs on into the new stage.
    if (state.autoStartNextSession.get()) return effect;
    // ResumeTimerTapped clears this flag and starts the countdown again.
    state.isPaused = true;
    // The cancel is merged with the stage's effect rather than run after it.
    return TimerEffect::merge(std::move(effect), TimerEffect::cancel(TimerFeature::CancelID::timer));
}

// Gives the focus stage that begins now its start and its open record's identifier.
SessionRecord beginFocusRecord(TimerFeature::State& state, Date now) {
    // Each focus stage or task part gets a fresh identifier. Start and identifier are set together
    // because the close later uses the identifier and the elapsed minutes use the start.
    const auto id = dependency<UuidKey>()();
    state.sessionStartTime = now;
    state.currentRecordID = id;
    return openWorkRecord(id, state.focusedTaskID, state.focusedTaskTitle, now);
}

}  // namespace

TimerFeature::State::State() : State(dependency<SharedValueSource>()) {}

TimerFeature::State::State(const SharedValueSource& source)
    : focusDurationMin(source.preference(PreferenceKeys::focusDuration)),
      shortBreakDurationMin(source.preference(PreferenceKeys::shortBreakDuration)),
      longBreakDurationMin(source.preference(PreferenceKeys::longBreakDuration)),
      autoStartNextSession(source.preference(PreferenceKeys::autoStartNextSession)) {}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const TimerAction& action) {
    return std::visit([&](const auto& a) { return reduce(state, a); }, action);
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const ClockInTapped&) {
    // Clocking in again would drop the running stage's record unclosed.
    if (state.status.isClockedIn()) return TimerEffect::none();
    // The total is kept beside the remaining time so the elapsed seconds can be derived later; 25
    // minutes gives 1500.
    const auto total = secondsOf(focusLengthMinutes(state));
    state.currentTotalSeconds = total;
    state.status = SessionStatus::focusing(total);
    state.isPaused = false;
    auto record = beginFocusRecord(state, dependency<NowKey>()());
    // Opening the record and starting the countdown share one effect, in that order, so the open
    // reaches the ledger before any tick of this stage.
    return TimerEffect::run([clock = dependency<ClockKey>(), storage = dependency<SessionRecordStorage>(),
                             ledger = ledger_, record](const Send<TimerAction>& send) {
               ledger->open(storage, record);
               countDown(*clock, send);
           })
        .cancellable(CancelID::timer, true);
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const ClockOutTapped&) {
    // Read before the state is cleared; the record is closed at the time read here.
    const auto keptRecord = state.currentRecordID;
    const auto now = dependency<NowKey>()();
    // The cancel comes first among the concatenated steps.
    std::vector<TimerEffect> steps{TimerEffect::cancel(CancelID::timer)};
    // A focus stage with a start leaves a partial record of its elapsed minutes, while a break
    // leaves none.
    if (isFocusingWithStart(state)) {
        steps.push_back(TimerEffect::send(RecordPartialSession{.startTime = *state.sessionStartTime,
                                                               .focusMinutes = elapsedFocusMinutes(state, now),
                                                               .taskID = state.focusedTaskID,
                                                               .taskTitle = state.focusedTaskTitle}));
    }
    // The state is cleared within this reduce, before any step runs; the partial record's values
    // were taken above.
    state.status = SessionStatus::clockedOut();
    state.sessionStartTime.reset();
    state.currentRecordID.reset();
    // An open identifier is closed whether or not a partial record was sent.
    if (keptRecord) {
        steps.push_back(
            TimerEffect::run([storage = dependency<SessionRecordStorage>(), ledger = ledger_, id = *keptRecord,
                              now](const Send<TimerAction>&) { ledger->close(storage, id, now); }));
    }
    return TimerEffect::concatenate(std::move(steps));
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const TimerTicked& action) {
    const auto* activity = state.status.activity();
    // Ignored while clocked out and for ticks of less than one second.
    if (!activity || action.seconds < 1) return TimerEffect::none();
    const auto remaining = activity->timeRemaining;
    // The remaining time goes negative past the stage's end: 10 s left and a 25 s tick give -15.
    const auto next = saturatingSubtract(remaining, action.seconds);
    state.status = SessionStatus::clockedIn(TimerActivityState{activity->stage, next});
    const bool focusing = state.status.isFocusing();
    // Of the notices the passed seconds call for, only the last one is posted: after a
    // suspend, one notice tells where the timer stands now.
    const auto lastOvertimeMark = next - next % 30;  // rounded towards zero
    // An overtime notice is due when the new value reached a negative multiple of 30 below the old
    // one. Going from 5 to -35 gives a mark of -30, which is below 5, so a notice for 30 s over is
    // posted; going from 20 to -5 gives a mark of 0 and no notice; going from -30 to -31 does not
    // repeat the one at -30.
    if (lastOvertimeMark < 0 && lastOvertimeMark < remaining) {
        return notify(focusing ? TimerNotice::focusOvertime(-lastOvertimeMark)
                               : TimerNotice::breakOvertime(-lastOvertimeMark));
    }
    // The focus reaching zero from above gives the completion notice, but only when no overtime
    // notice was due: 3 to 0 posts it, 0 to -1 does not, and 3 to -40 posts the overtime notice
    // instead.
    if (focusing && remaining > 0 && next <= 0) return notify(TimerNotice::focusComplete());
    return TimerEffect::none();
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const ResumeTimerTapped&) {
    // isPaused is cleared in every case, clocked in or not.
    state.isPaused = false;
    // A countdown while clocked out would only tick for nothing.
    if (!state.status.isClockedIn()) return TimerEffect::none();
    return countdown();
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const StartBreakTapped&) {
    if (!state.status.isFocusing()) return TimerEffect::none();
    const auto now = dependency<NowKey>()();
    // Taken before the status changes, while the focus countdown values are still in place.
    const auto focusMinutes = elapsedFocusMinutes(state, now);
    // Counts each focus stage ended by a break, and every fourth is followed by a long one: the
    // 1st to 3rd get a short break, the 4th and 8th a long one.
    state.completedPomodoros = saturatingAdd(state.completedPomodoros, 1);
    const bool isLong = state.completedPomodoros % 4 == 0;
    const auto total = secondsOf(isLong ? state.longBreakDurationMin.get() : state.shortBreakDurationMin.get());
    state.currentTotalSeconds = total;
    state.status = isLong ? SessionStatus::longBreak(total) : SessionStatus::breakTime(total);

    // A missing start falls back to now, which gives a record whose start equals its end.
    const auto record = pomodoroRecord(dependency<UuidKey>()(), state.focusedTaskID, state.focusedTaskTitle,
                                       state.sessionStartTime.value_or(now), now, focusMinutes,
                                       isLong ? BreakType::longBreak : BreakType::shortBreak);
    // The open record's identifier, closed at now by the effect before the finished record is
    // stored.
    const auto keptRecord = state.currentRecordID;
    state.sessionStartTime.reset();
    state.currentRecordID.reset();

    auto effect =
        TimerEffect::run([client = dependency<NotificationClient>(), storage = dependency<SessionRecordStorage>(),
                          ledger = ledger_, keptRecord, record, isLong, now](const Send<TimerAction>& send) {
            // The notice is posted first; post swallows its errors, so the writes after it still
            // run.
            post(client, isLong ? TimerNotice::longBreakStart() : TimerNotice::shortBreakStart(), send.stopToken());
            // The close goes before the store, so the open record gets its end before the complete
            // pomodoro record is written.
            if (keptRecord) ledger->close(storage, *keptRecord, now);
            ledger->store(storage, record);
        });
    return waitUnlessAutomaticStart(state, std::move(effect));
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const SkipBreakTapped&) {
    // Only from a break; during a focus stage or while clocked out nothing happens.
    if (!state.status.isBreak()) return TimerEffect::none();
    const auto total = secondsOf(focusLengthMinutes(state));
    state.currentTotalSeconds = total;
    state.status = SessionStatus::focusing(total);
    // The new focus stage gets its own record, which the effect opens after posting the focus
    // notice.
    auto record = beginFocusRecord(state, dependency<NowKey>()());
    // A countdown that runs goes on into the focus stage; a stopped one waits for a resume.
    auto effect =
        TimerEffect::run([client = dependency<NotificationClient>(), storage = dependency<SessionRecordStorage>(),
                          ledger = ledger_, record](const Send<TimerAction>& send) {
            post(client, TimerNotice::focusStart(), send.stopToken());
            ledger->open(storage, record);
        });
    return waitUnlessAutomaticStart(state, std::move(effect));
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const StartLongBreakTapped&) {
    // Entered from clocked out it would show a long break that never counts down.
    if (!state.status.isClockedIn()) return TimerEffect::none();
    // Only a focus stage with a start leaves a partial record and an open record to close; from a
    // break, the long break simply replaces it.
    std::optional<RecordPartialSession> partial;
    std::optional<Uuid> keptRecord;
    const auto now = dependency<NowKey>()();
    if (isFocusingWithStart(state)) {
        partial = RecordPartialSession{.startTime = *state.sessionStartTime,
                                       .focusMinutes = elapsedFocusMinutes(state, now),
                                       .taskID = state.focusedTaskID,
                                       .taskTitle = state.focusedTaskTitle};
        keptRecord = state.currentRecordID;
        state.sessionStartTime.reset();
        state.currentRecordID.reset();
    }
    // A long break entered this way does not count a pomodoro, so completedPomodoros stays as it
    // is.
    const auto total = secondsOf(state.longBreakDurationMin.get());
    state.currentTotalSeconds = total;
    state.status = SessionStatus::longBreak(total);

    auto notice =
        TimerEffect::run([client = dependency<NotificationClient>(), storage = dependency<SessionRecordStorage>(),
                          ledger = ledger_, keptRecord, now](const Send<TimerAction>& send) {
            post(client, TimerNotice::longBreakStart(), send.stopToken());
            if (keptRecord) ledger->close(storage, *keptRecord, now);
        });
    auto effect =
        partial ? TimerEffect::concatenate(TimerEffect::send(*partial), std::move(notice)) : std::move(notice);
    return waitUnlessAutomaticStart(state, std::move(effect));
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const SetFocusedTask& action) {
    // Only the title and identifier change here; the running record keeps the task it was opened
    // with.
    state.focusedTaskID = action.id;
    state.focusedTaskTitle = action.title;
    return TimerEffect::none();
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const SetSessionStartTime& action) {
    state.sessionStartTime = action.date;
    return TimerEffect::none();
}

Effect<TimerFeature::Action> TimerFeature::reduce(State&, const RecordPartialSession& action) {
    // Zero or negative minutes store nothing.
    if (action.focusMinutes < 1) return TimerEffect::none();
    // The end is the start plus the credited whole minutes, not the time of the stop: 7 minutes
    // from 10:00 end at 10:07 even when the stop came at 10:07:40.
    const auto end = action.startTime + static_cast<double>(action.focusMinutes) * 60.0;
    auto record = pomodoroRecord(dependency<UuidKey>()(), action.taskID, action.taskTitle, action.startTime, end,
                                 action.focusMinutes, BreakType::shortBreak);
    return TimerEffect::run([storage = dependency<SessionRecordStorage>(), ledger = ledger_,
                             record](const Send<TimerAction>&) { ledger->store(storage, record); });
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const SwitchTask& action) {
    // Switching to the same task, or any switch outside a focus stage with a start, only updates
    // the task fields.
    const bool sameTask = action.newID == state.focusedTaskID;
    const bool endsStagePart = isFocusingWithStart(state) && !sameTask;
    std::optional<RecordPartialSession> partial;
    std::optional<Uuid> keptRecord;
    const auto now = dependency<NowKey>()();
    if (endsStagePart) {
        partial = RecordPartialSession{.startTime = *state.sessionStartTime,
                                       .focusMinutes = elapsedFocusMinutes(state, now),
                                       .taskID = state.focusedTaskID,
                                       .taskTitle = state.focusedTaskTitle};
        keptRecord = state.currentRecordID;
    }
    state.focusedTaskID = action.newID;
    state.focusedTaskTitle = action.newTitle;
    // The new task's length replaces the old one; unlike UpdateCustomDuration, this does not
    // recompute the remaining time.
    state.customFocusDurationMin = action.customFocusDuration;
    // The same task keeps its record: only its title and length are refreshed.
    if (!endsStagePart) return TimerEffect::none();

    // The countdown runs on; the new task's part of the stage starts now.
    auto record = beginFocusRecord(state, now);
    return TimerEffect::concatenate(TimerEffect::send(*partial),
                                    TimerEffect::run([storage = dependency<SessionRecordStorage>(), ledger = ledger_,
                                                      keptRecord, record, now](const Send<TimerAction>&) {
                                        // The old task's record is closed before the new one is
                                        // opened; the old task's partial record was sent ahead of
                                        // this effect.
                                        if (keptRecord) ledger->close(storage, *keptRecord, now);
                                        ledger->open(storage, record);
                                    }));
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const UpdateCustomDuration& action) {
    state.customFocusDurationMin = action.minutes;
    if (!state.status.isFocusing()) return TimerEffect::none();
    // The seconds already counted carry over to the new length: with 600 s elapsed and a new
    // length of 30 minutes, 1800 - 600 leaves 1200; with 5 minutes, 300 - 600 is clamped to 0.
    const auto elapsed = saturatingSubtract(state.currentTotalSeconds, state.status.activity()->timeRemaining);
    const auto total = secondsOf(focusLengthMinutes(state));
    state.currentTotalSeconds = total;
    state.status = SessionStatus::focusing(std::max<std::int64_t>(0, saturatingSubtract(total, elapsed)));
    return TimerEffect::none();
}

Effect<TimerFeature::Action> TimerFeature::reduce(State& state, const SetCurrentRecordID& action) {
    // The next close made from the state uses this identifier.
    state.currentRecordID = action.id;
    return TimerEffect::none();
}

}  // namespace tavlen
