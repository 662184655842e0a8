#include "ui/DesktopApp.h"

#include "base/ContinuousClock.h"
#include "base/MainThread.h"
#include "base/SharedFile.h"
#include "base/StandardDependencies.h"
#include "clients/NotificationClient.h"
#include "clients/FolderPanel.h"
#include "clients/ObsidianClient.h"
#include "clients/mcp/MCPClient.h"
#include "storage/SessionRecordStorage.h"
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
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace tavlen {
namespace {

// Tells of changes that are lost with the process. The client waits for the service in an
// event loop of its calling thread, which must not be the main one; the service is given up
// at `deadline`.
void tellUnsavedAtQuit(const UnsavedFiles& unsaved, const NotificationClient& notices,
                       std::chrono::steady_clock::time_point deadline) {
    for (const auto& file : unsaved.files) {
        std::fprintf(stderr, "tavlen: quitting without the changes to %s, which could not be written: %s\n",
                     file.path.c_str(), file.why.c_str());
    }
    std::promise<void> told;
    auto tellingEnded = told.get_future();
    std::jthread telling([&](std::stop_token stop) {
        try {
            notices.sendNotification("変更を保存できませんでした", unsaved.text(), "tavlen-unsaved-at-quit", stop);
        } catch (...) {
            // Standard error has it.
        }
        told.set_value();
    });
    if (tellingEnded.wait_until(deadline) != std::future_status::ready) telling.request_stop();
}

}  // namespace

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

bool DesktopApp::prepareToQuit() {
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
    const auto unsaved = store_.state().unsavedFiles.get();
    if (unsaved.files.empty()) return true;
    tellUnsavedAtQuit(unsaved, store_.dependencies().get<NotificationClient>(),
                      std::chrono::steady_clock::now() + quitNoticeWithin);
    return false;
}

StoreOptions DesktopApp::liveOptions(std::shared_ptr<AppDatabase> database) {
    StoreOptions options;
    options.dependencies.set<ClockKey>(std::make_shared<ContinuousClock>());
    options.dependencies.set<NotificationClient>(DesktopNotifications::sessionBusClient());
    options.dependencies.set<ObsidianClient>(QtObsidianDesktop::client());
    options.dependencies.set<FolderPanel>(QtFolderPanel::panel());
    options.dependencies.set<SessionRecordStorage>(SessionRecordStorage::over(std::move(database)));
    return options;
}

int runDesktopApplication(int argc, char** argv, std::shared_ptr<AppDatabase> database,
                          const std::function<void()>& onQuit) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlen"));
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals quitOnSignals;
    Theme::applyDark(app);  // until the root view applies the theme setting
    // Before the store: its state binds shared values, which notify on the main thread.
    MainThread::install(std::make_shared<QtExecutor>(&app));

    DesktopApp desktop(DesktopApp::liveOptions(std::move(database)));
    desktop.tray().keepPopupReachable();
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
    bool unsaved = false;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&desktop, &onQuit, &unsaved] {
        if (onQuit) onQuit();
        unsaved = !desktop.prepareToQuit();
    });
    const int status = QApplication::exec();
    // Whoever started us learns that changes were lost.
    return status == 0 && unsaved ? 1 : status;
}

}  // namespace tavlen
