/*
 * Reduces the root store. OnAppear runs start-up; every other action goes to the child features.
 * Task-list actions are first checked against rules that tell the timer which task to run. The
 * timer is told by sending a Timer action back into the store, not by changing its state directly.
 */
#include "features/app/AppFeature.h"

#include "base/Compose.h"
#include "base/Dependencies.h"
#include "clients/NotificationClient.h"

namespace tavlen {
namespace {

using AppAction = AppFeature::Action;
using AppEffect = Effect<AppAction>;

// Wraps a timer action in the app's Timer case, so it comes back through reduce and reaches the
// timer feature.
AppEffect tellTimer(TimerFeature::Action action) { return AppEffect::send(AppFeature::Timer{std::move(action)}); }

// The timer's task after the list's focus moved to `id`: that task with its title and
// own focus length, or no task when it is absent or not in the list.
AppEffect switchTimerTo(const TasksFeature::State& tasks, const std::optional<Uuid>& id) {
    if (id) {
        const auto list = tasks.tasks.get();
        if (const auto* task = list.find(*id)) {
            return tellTimer(TimerFeature::SwitchTask{task->id, task->title, task->customFocusDurationMin});
        }
    }
    // Clearing the timer's task sends an empty title and no custom length.
    return tellTimer(TimerFeature::SwitchTask{std::nullopt, "", std::nullopt});
}

}  // namespace

AppEffect AppFeature::route(const State& state, const TasksFeature::Action& action) {
    using T = TasksFeature;
    if (const auto* deleted = std::get_if<T::DeleteTask>(&action)) {
        // Only deleting the focused task clears the timer's task; other deletions leave it alone.
        if (state.tasks.currentFocusedTaskID == deleted->id) return switchTimerTo(state.tasks, std::nullopt);
    } else if (const auto* focused = std::get_if<T::SetFocusedTask>(&action)) {
        return switchTimerTo(state.tasks, focused->id);
    } else if (const auto* starred = std::get_if<T::PrepareTaskSwitch>(&action)) {
        // With no task focused the list focuses the starred task at once.
        if (starred->newTaskID && !state.tasks.currentFocusedTaskID) {
            return switchTimerTo(state.tasks, starred->newTaskID);
        }
    } else if (const auto* length = std::get_if<T::UpdateTaskFocusDuration>(&action)) {
        // A new focus length reaches the timer only when it is for the task the timer holds,
        // compared against the timer's own state.
        if (state.timer.focusedTaskID == length->id) {
            return tellTimer(TimerFeature::UpdateCustomDuration{length->duration});
        }
    } else if (std::holds_alternative<T::ConfirmTaskSwitch>(action)) {
        // A confirm with no pending switch, or with no new id in it, sends nothing.
        if (state.tasks.pendingSwitch && state.tasks.pendingSwitch->newID) {
            return switchTimerTo(state.tasks, state.tasks.pendingSwitch->newID);
        }
    }
    return AppEffect::none();
}

AppEffect AppFeature::startUp() {
    auto notifications = dependency<NotificationClient>();
    // Runs the authorization request first and sends ArchiveOldCompletedTasks after it. The
    // notification client is captured by value in the closure.
    return AppEffect::concatenate(AppEffect::run([notifications](const Send<AppAction>& send) {
                                      try {
                                          notifications.requestAuthorization(send.stopToken());
                                      } catch (...) {
                                          // Whether or not notices are allowed, start-up goes on.
                                      }
                                  }),
                                  AppEffect::send(Tasks{TasksFeature::ArchiveOldCompletedTasks{}}));
}

AppEffect AppFeature::reduce(State& state, const AppAction& action) {
    // OnAppear returns before the children reduce, so no child sees it.
    if (std::holds_alternative<OnAppear>(action)) return startUp();
    AppEffect routed = AppEffect::none();
    // routed is computed before any child changes state, which lets route read the focus as it was
    // before the action.
    if (const auto* tasks = extract<Tasks>(action)) routed = route(state, *tasks);
    // Each child is handed the action with its own slice of state. The effects of routing and of
    // all five children are merged to run together.
    return AppEffect::merge(std::move(routed), reduceChild<Timer>(timer_, state.timer, action),
                            reduceChild<Tasks>(tasks_, state.tasks, action),
                            reduceChild<Settings>(settings_, state.settings, action),
                            reduceChild<Calendar>(calendar_, state.calendar, action),
                            reduceChild<AIAgent>(aiAgent_, state.aiAgent, action));
}

}  // namespace tavlen
