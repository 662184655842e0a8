#pragma once

#include "base/Effect.h"
#include "base/UnsavedFiles.h"
#include "features/agent/AIAgentFeature.h"
#include "features/calendar/CalendarFeature.h"
#include "features/settings/SettingsFeature.h"
#include "features/tasks/TasksFeature.h"
#include "features/timer/TimerFeature.h"

#include <variant>

namespace tavlen {

// The root of the application's store: the features side by side, and the rules that
// tell the timer which task it runs when the task list's focus changes.
class AppFeature {
public:
    struct State {
        // The timer first, then the task list: the order in which they bind their files and settings.
        TimerFeature::State timer;
        TasksFeature::State tasks;
        SettingsFeature::State settings;
        CalendarFeature::State calendar;
        // Last: it binds the same settings as the settings feature, after it.
        AIAgentFeature::State aiAgent;
        // The files whose changes wait in memory because they could not be written.
        Shared<UnsavedFiles> unsavedFiles = UnsavedFiles::shared();
        bool operator==(const State&) const = default;
    };

    struct OnAppear {
        bool operator==(const OnAppear&) const = default;
    };
    struct Timer {
        TimerFeature::Action action;
        bool operator==(const Timer&) const = default;
    };
    struct Tasks {
        TasksFeature::Action action;
        bool operator==(const Tasks&) const = default;
    };
    struct Settings {
        SettingsFeature::Action action;
        bool operator==(const Settings&) const = default;
    };
    struct Calendar {
        CalendarFeature::Action action;
        bool operator==(const Calendar&) const = default;
    };
    struct AIAgent {
        AIAgentFeature::Action action;
        bool operator==(const AIAgent&) const = default;
    };
    using Action = std::variant<OnAppear, Timer, Tasks, Settings, Calendar, AIAgent>;

    // The routing rules read the state from before the action; then the owning feature
    // reduces it; the effects of both run together.
    Effect<Action> reduce(State& state, const Action& action);

private:
    static Effect<Action> route(const State& state, const TasksFeature::Action& action);
    static Effect<Action> startUp();

    TimerFeature timer_;
    TasksFeature tasks_;
    SettingsFeature settings_;
    CalendarFeature calendar_;
    AIAgentFeature aiAgent_;
};

}  // namespace tavlen
