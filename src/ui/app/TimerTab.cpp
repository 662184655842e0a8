#include "ui/app/TimerTab.h"

#include "ui/Theme.h"
#include "ui/app/FocusedTaskPanel.h"
#include "ui/timer/TimerView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlen {

TimerTab::TimerTab(ScopedStore<TimerFeature::State, TimerFeature::Action> timer,
                   ScopedStore<TasksFeature::State, TasksFeature::Action> tasks, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area is a stop of the Tab order (it scrolls by keyboard): named after its tab.
    setAccessibleName(QStringLiteral("Timer"));

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(16);

    timerView_ = new TimerView(std::move(timer));
    panel_ = new FocusedTaskPanel(tasks);
    layout->addWidget(panel_);

    noFocus_ = new QWidget;
    auto* noFocus = new QVBoxLayout(noFocus_);
    noFocus->setContentsMargins(0, 0, 0, 0);
    noFocus->setSpacing(0);
    hint_ = new QLabel(QStringLiteral("Select a task in the Tasks tab to focus."));
    hint_->setFont(Theme::font(Theme::TextStyle::caption));
    hint_->setAlignment(Qt::AlignHCenter);
    hint_->setWordWrap(true);
    hint_->setContentsMargins(16, 16, 16, 16);
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    hint_->setPalette(palette);
    noFocus->addWidget(hint_);
    layout->addWidget(noFocus_);
    layout->addStretch();
    setWidget(column);

    const auto& state = tasks.state();
    showFocus(hasFocusedTask(state));
    observation_ = tasks.observe(&TimerTab::hasFocusedTask, [this](const bool& focused) { showFocus(focused); });
}

bool TimerTab::hasFocusedTask(const TasksFeature::State& state) {
    // The list as it is, without a copy: this runs on every tick of the timer.
    return state.currentFocusedTaskID && state.tasks.current()->find(*state.currentFocusedTaskID) != nullptr;
}

void TimerTab::showFocus(bool focused) {
    // One timer panel, moved to where it is shown, so that its bar keeps gliding.
    auto* target = focused ? panel_->timerSlot()->layout() : noFocus_->layout();
    if (timerView_->parentWidget() != target->parentWidget()) {
        if (auto* box = qobject_cast<QBoxLayout*>(target)) box->insertWidget(0, timerView_);
        timerView_->show();
    }
    panel_->setVisible(focused);
    noFocus_->setVisible(!focused);
}

}  // namespace tavlen
