#pragma once

#include "base/Date.h"
#include "base/Effect.h"
#include "base/Shared.h"
#include "base/SharedValueSource.h"
#include "base/Uuid.h"
#include "features/timer/OpenRecordLedger.h"
#include "features/timer/SessionStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tavlen {

// The focus timer: a working session of focus stages and breaks, the session records it
// writes and the notices it posts.
//
// Each focus stage gets its record identifier and start in the reducer, at the moment the
// stage begins, so that whatever ends the stage next (a break, a task switch, a clock-out)
// knows which record to close, however soon it comes.
class TimerFeature {
public:
    struct State {
        // Binds the settings in the current dependencies' source.
        State();
        explicit State(const SharedValueSource& source);

        Shared<std::int64_t> focusDurationMin;
        Shared<std::int64_t> shortBreakDurationMin;
        Shared<std::int64_t> longBreakDurationMin;
        Shared<bool> autoStartNextSession;
        SessionStatus status;
        std::int64_t currentTotalSeconds = 1500;
        std::int64_t completedPomodoros = 0;  // decides which break is long; never reset
        bool isPaused = false;  // entered with automatic start off, waiting for a resume
        std::optional<Uuid> focusedTaskID;
        std::string focusedTaskTitle;
        std::optional<std::int64_t> customFocusDurationMin;
        std::optional<Date> sessionStartTime;  // start of the focus stage, or since the last task switch
        std::optional<Uuid> currentRecordID;   // the focus stage's open work record

        bool operator==(const State&) const = default;
    };

    struct ClockInTapped {
        bool operator==(const ClockInTapped&) const = default;
    };
    struct ClockOutTapped {
        bool operator==(const ClockOutTapped&) const = default;
    };
    // The seconds since the last tick: one, or all those that passed while the computer
    // was suspended, caught up in one step.
    struct TimerTicked {
        std::int64_t seconds = 1;
        bool operator==(const TimerTicked&) const = default;
    };
    struct ResumeTimerTapped {
        bool operator==(const ResumeTimerTapped&) const = default;
    };
    struct StartBreakTapped {
        bool operator==(const StartBreakTapped&) const = default;
    };
    struct SkipBreakTapped {
        bool operator==(const SkipBreakTapped&) const = default;
    };
    struct StartLongBreakTapped {
        bool operator==(const StartLongBreakTapped&) const = default;
    };
    struct SetFocusedTask {
        std::optional<Uuid> id;
        std::string title;
        bool operator==(const SetFocusedTask&) const = default;
    };
    struct SetSessionStartTime {
        Date date;
        bool operator==(const SetSessionStartTime&) const = default;
    };
    struct RecordPartialSession {
        Date startTime;
        std::int64_t focusMinutes = 0;
        std::optional<Uuid> taskID;
        std::string taskTitle;
        bool operator==(const RecordPartialSession&) const = default;
    };
    struct SwitchTask {
        std::optional<Uuid> newID;
        std::string newTitle;
        std::optional<std::int64_t> customFocusDuration;
        bool operator==(const SwitchTask&) const = default;
    };
    struct UpdateCustomDuration {
        std::optional<std::int64_t> minutes;
        bool operator==(const UpdateCustomDuration&) const = default;
    };
    struct SetCurrentRecordID {
        std::optional<Uuid> id;
        bool operator==(const SetCurrentRecordID&) const = default;
    };

    using Action = std::variant<ClockInTapped, ClockOutTapped, TimerTicked, ResumeTimerTapped, StartBreakTapped,
                                SkipBreakTapped, StartLongBreakTapped, SetFocusedTask, SetSessionStartTime,
                                RecordPartialSession, SwitchTask, UpdateCustomDuration, SetCurrentRecordID>;

    enum class CancelID { timer };

    Effect<Action> reduce(State& state, const Action& action);

private:
    Effect<Action> reduce(State& state, const ClockInTapped&);
    Effect<Action> reduce(State& state, const ClockOutTapped&);
    Effect<Action> reduce(State& state, const TimerTicked& action);
    Effect<Action> reduce(State& state, const ResumeTimerTapped&);
    Effect<Action> reduce(State& state, const StartBreakTapped&);
    Effect<Action> reduce(State& state, const SkipBreakTapped&);
    Effect<Action> reduce(State& state, const StartLongBreakTapped&);
    Effect<Action> reduce(State& state, const SetFocusedTask& action);
    Effect<Action> reduce(State& state, const SetSessionStartTime& action);
    Effect<Action> reduce(State& state, const RecordPartialSession& action);
    Effect<Action> reduce(State& state, const SwitchTask& action);
    Effect<Action> reduce(State& state, const UpdateCustomDuration& action);
    Effect<Action> reduce(State& state, const SetCurrentRecordID& action);

    // Writes the work records of this timer's effects in a safe order, and keeps the
    // refused ones for the next write.
    std::shared_ptr<OpenRecordLedger> ledger_ = std::make_shared<OpenRecordLedger>();
};

}  // namespace tavlen
