/*
 * Builds the popup's root widget: a fixed-size column holding a header, the unsaved-files notice
 * and a tab view whose five pages each get a store scoped to one slice of the root state. Each
 * scoped store reads its feature's state out of the root state and wraps that feature's actions in
 * the matching root action, so a page sends and observes only its own part while one root store
 * holds everything. The theme is applied from the current setting and then through a subscription
 * kept in theme_, and each show that is not spontaneous sends OnAppear to the root.
 */
#include "ui/app/AppView.h"

#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/agent/AgentView.h"
#include "ui/app/StyledLabel.h"
#include "ui/app/TimerTab.h"
#include "ui/app/UnsavedFilesNotice.h"
#include "ui/calendar/CalendarView.h"
#include "ui/settings/SettingsView.h"
#include "ui/tasks/TasksView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tavlen {
namespace {

using Root = AppFeature;

// Scopes the root store to the timer: the state getter returns state.timer by reference, and each
// timer action sent is wrapped as Root::Timer on its way up. The four helpers below follow the
// same pattern for their own slice and wrapper.
ScopedStore<TimerFeature::State, TimerFeature::Action> timerStore(const AppView::Store& store) {
    return store.scope<TimerFeature::State, TimerFeature::Action>(
        [](const Root::State& state) -> const TimerFeature::State& { return state.timer; },
        [](TimerFeature::Action action) -> Root::Action { return Root::Timer{std::move(action)}; });
}

// Called twice in the constructor, once for TimerTab and once for TasksView, so both pages work on
// the same tasks slice of the one root state.
ScopedStore<TasksFeature::State, TasksFeature::Action> tasksStore(const AppView::Store& store) {
    return store.scope<TasksFeature::State, TasksFeature::Action>(
        [](const Root::State& state) -> const TasksFeature::State& { return state.tasks; },
        [](TasksFeature::Action action) -> Root::Action { return Root::Tasks{std::move(action)}; });
}

ScopedStore<CalendarFeature::State, CalendarFeature::Action> calendarStore(const AppView::Store& store) {
    return store.scope<CalendarFeature::State, CalendarFeature::Action>(
        [](const Root::State& state) -> const CalendarFeature::State& { return state.calendar; },
        [](CalendarFeature::Action action) -> Root::Action { return Root::Calendar{std::move(action)}; });
}

ScopedStore<SettingsFeature::State, SettingsFeature::Action> settingsStore(const AppView::Store& store) {
    return store.scope<SettingsFeature::State, SettingsFeature::Action>(
        [](const Root::State& state) -> const SettingsFeature::State& { return state.settings; },
        [](SettingsFeature::Action action) -> Root::Action { return Root::Settings{std::move(action)}; });
}

ScopedStore<AIAgentFeature::State, AIAgentFeature::Action> agentStore(const AppView::Store& store) {
    return store.scope<AIAgentFeature::State, AIAgentFeature::Action>(
        [](const Root::State& state) -> const AIAgentFeature::State& { return state.aiAgent; },
        [](AIAgentFeature::Action action) -> Root::Action { return Root::AIAgent{std::move(action)}; });
}

}  // namespace

AppView::AppView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    // Fixed to width x height, 400x600, whatever size hints the pages give.
    setFixedSize(width, height);
    setAutoFillBackground(true);
    // Zero margins and spacing so the header, notice and tabs meet edge to edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    // The notice hides itself while no file is unsaved; the tabs, added with stretch 1, then take
    // its height.
    unsavedFiles_ = new UnsavedFilesNotice(store_, this);
    layout->addWidget(unsavedFiles_);

    tabs_ = new TabsView;
    timerTab_ = new TimerTab(timerStore(store_), tasksStore(store_));
    tabs_->setView(TabsView::timer, timerTab_);
    tabs_->setView(TabsView::tasks, new TasksView(tasksStore(store_)));
    tabs_->setView(TabsView::history, new CalendarView(calendarStore(store_), LocaleDateFormatter("E", "ja_JP")));
    agentView_ = new AgentView(agentStore(store_));
    tabs_->setView(TabsView::ai, agentView_);
    settingsView_ = new SettingsView(settingsStore(store_));
    tabs_->setView(TabsView::settings, settingsView_);
    // The Timer page is the one selected when the popup is built.
    tabs_->setCurrentIndex(TabsView::timer);
    layout->addWidget(tabs_, 1);

    // Applied here for the current setting; the observer then calls Theme::apply again as the
    // selected theme value changes.
    Theme::apply(store_.state().settings.appTheme.get());
    theme_ = store_.observe([](const Root::State& state) { return state.settings.appTheme.get(); },
                            [](const AppTheme& theme) { Theme::apply(theme); });
}

// Header row with 16px margins: the bold title2 name on the left, a stretch, and the caption-size
// label in secondary text on the right, both centred vertically.
QWidget* AppView::buildHeader() {
    auto* header = new QWidget;
    header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(styledLabel(QStringLiteral("tavlen"), Theme::TextStyle::title2, QColor(), true), 0,
                   Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(styledLabel(QStringLiteral("v0.2.0"), Theme::TextStyle::caption, Theme::secondaryText()), 0,
                   Qt::AlignVCenter);
    return header;
}

void AppView::showEvent(QShowEvent* event) {
    // The base handler runs first, before the root's start-up action is sent.
    QWidget::showEvent(event);
    // Only the application's own showing counts as appearing, not a window system's
    // restore of a minimised window.
    if (!event->spontaneous()) store_.send(AppFeature::OnAppear{});
}

}  // namespace tavlen
