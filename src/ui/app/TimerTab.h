#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/tasks/TasksFeature.h"
#include "features/timer/TimerFeature.h"

#include <QScrollArea>

class QLabel;

namespace tavlen {

class FocusedTaskPanel;
class TimerView;

// The Timer tab: the timer panel inside the focused task's panel while the task list
// focuses a task it holds, else the timer panel alone with a hint. Scrolls vertically.
class TimerTab : public QScrollArea {
public:
    TimerTab(ScopedStore<TimerFeature::State, TimerFeature::Action> timer,
             ScopedStore<TasksFeature::State, TasksFeature::Action> tasks, QWidget* parent = nullptr);

    TimerView* timerView() const { return timerView_; }
    FocusedTaskPanel* focusedTaskPanel() const { return panel_; }
    QLabel* hint() const { return hint_; }

private:
    static bool hasFocusedTask(const TasksFeature::State& state);
    void showFocus(bool focused);

    TimerView* timerView_ = nullptr;
    FocusedTaskPanel* panel_ = nullptr;
    QWidget* noFocus_ = nullptr;
    QLabel* hint_ = nullptr;
    Subscription observation_;
};

}  // namespace tavlen
