#include "ui/DesktopApp.h"

#include "base/ContinuousClock.h"
#include "base/MainThread.h"
#include "base/SharedFile.h"
#include "base/StandardDependencies.h"
#include "clients/NotificationClient.h"
#include "clients/FolderPanel.h"
#include "clients/ObsidianClient.h"
#include "clients/mcp/MCPClient.h"
#include "ui/FirstPaintReport.h"
#include "ui/QtExecutor.h"
#include "ui/QuitOnSignals.h"
#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/app/AppView.h"
#include "ui/app/FocusedTaskPanel.h"
#include "ui/app/TimerTab.h"
#include "ui/notifications/DesktopNotifications.h"
#include "ui/obsidian/QtObsidianDesktop.h"
#include "ui/settings/QtFolderPanel.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>

#include <chrono>
#include <memory>

namespace tavlen {

DesktopApp::DesktopApp(StoreOptions options)
    : store_(AppFeature::State(), AppFeature(), std::move(options)),
      trayHost_(TrayController::findHost()),
      popup_(trayHost_ != TrayController::Host::none),
      view_(new AppView(store_.scoped())),
      tray_(popup_, trayHost_) {
    popup_.setContent(view_);
    QObject::connect(view_->settingsView(), &SettingsView::quitRequested, [] { QCoreApplication::quit(); });
    tray_.show(MenuBarLabel::of(store_.state().timer.status));
    // Redrawn on every tick: the status holds the time left.
    label_ = store_.scoped().observe([](const AppFeature::State& state) { return state.timer.status; },
                                     [this](const SessionStatus& status) { tray_.show(MenuBarLabel::of(status)); });
}

void DesktopApp::prepareToQuit() {
    view_->timerTab()->focusedTaskPanel()->sendUnsentNotesNow();
    // The focus record ends at the moment of quitting, not at some later start.
    if (store_.state().timer.status.isClockedIn()) store_.send(AppFeature::Timer{TimerFeature::ClockOutTapped{}});
    // Another program holding a file keeps the quit waiting a bounded time only: the whole
    // quit stays within two seconds, whatever is pending.
    const auto writesBy = std::chrono::steady_clock::now() + quitWritesWithin;
    // The clock-out's records are written by effects that have started by now; what they
    // would still deliver no longer matters.
    store_.cancelAllEffects();
    // A server started for the assistant or the connection test goes with the application.
    store_.dependencies().get<MCPClient>().disconnect();
    flushSharedFiles(writesBy);
}

StoreOptions DesktopApp::liveOptions() {
    StoreOptions options;
    options.dependencies.set<ClockKey>(std::make_shared<ContinuousClock>());
    options.dependencies.set<NotificationClient>(DesktopNotifications::sessionBusClient());
    options.dependencies.set<ObsidianClient>(QtObsidianDesktop::client());
    options.dependencies.set<FolderPanel>(QtFolderPanel::panel());
    return options;
}

int runDesktopApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlen"));
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals quitOnSignals;
    Theme::applyDark(app);  // until the root view applies the theme setting
    // Before the store: its state binds shared values, which notify on the main thread.
    MainThread::install(std::make_shared<QtExecutor>(&app));

    DesktopApp desktop(DesktopApp::liveOptions());
    if (!desktop.tray().hasTray()) {
        QApplication::setQuitOnLastWindowClosed(true);
        desktop.popup().show();
    }
    // For measuring the start at scale (bench/TaskListScaleBench): no user can reach it.
    std::unique_ptr<FirstPaintReport> paints;
    if (qEnvironmentVariableIsSet("TAVLEN_BENCH_REPORT_PAINTS")) {
        TabsView& tabs = *desktop.view().tabs();
        paints = std::make_unique<FirstPaintReport>(desktop.popup(), *tabs.widget(TabsView::tasks),
                                                    [&tabs] { tabs.setCurrentIndex(TabsView::tasks); });
    }
    // For measuring the cost of a running timer (bench/idle-cost.sh): no user can reach it.
    if (qEnvironmentVariableIsSet("TAVLEN_BENCH_CLOCK_IN")) {
        desktop.store().send(AppFeature::Timer{TimerFeature::ClockInTapped{}});
    }
    // Notes typed in the last second and changes that wait for their throttled write reach
    // the disk before the process ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&desktop] { desktop.prepareToQuit(); });
    return QApplication::exec();
}

}  // namespace tavlen
