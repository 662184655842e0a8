#pragma once

#include "base/Store.h"
#include "base/Subscription.h"
#include "features/app/AppFeature.h"
#include "ui/PopupWindow.h"
#include "ui/TrayController.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavlen {

class AppDatabase;
class AppView;

// The desktop application: the one store, the popup with the root view, and the tray
// item whose label follows the timer. Needs a QApplication and the main thread installed.
class DesktopApp {
public:
    explicit DesktopApp(StoreOptions options);
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The live clients: the continuous clock, notices over the session bus, the vault on the
    // desktop, the work sessions in `database`.
    static StoreOptions liveOptions(std::shared_ptr<AppDatabase> database);

    // Sends the notes still being typed, clocks out so that no work record stays open,
    // stops every effect (a wait on the chat service, the MCP server or git ends at once;
    // a write that has begun completes), ends the external MCP server (terminated, killed
    // after its grace, reaped) and writes every pending change of the shared files, waiting
    // for another writer of a file until `quitWritesWithin` after the quit began at most.
    // Changes that still cannot be written are said on standard error and in a desktop
    // notice (given up after `quitNoticeWithin`); answers whether every change was written.
    bool prepareToQuit();
    static constexpr std::chrono::milliseconds quitWritesWithin{1500};
    static constexpr std::chrono::milliseconds quitNoticeWithin{400};

    Store<AppFeature>& store() { return store_; }
    PopupWindow& popup() { return popup_; }
    AppView& view() { return *view_; }
    TrayController& tray() { return tray_; }

private:
    // Declared first: the views and their observations go before the store.
    Store<AppFeature> store_;
    TrayController::Host trayHost_;
    PopupWindow popup_;
    AppView* view_;
    TrayController tray_;
    Subscription label_;
};

// Runs the tray application over the opened `database` until it quits; returns its exit
// status, 1 when changes could not be written. `onQuit`, when given, is called as the quit
// begins, before the application's last writes.
int runDesktopApplication(int argc, char** argv, std::shared_ptr<AppDatabase> database,
                          const std::function<void()>& onQuit = {});

}  // namespace tavlen
