#pragma once

#include "features/app/MenuBarLabel.h"
#include "ui/tray/TrayBadge.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QDBusConnection;
class QMenu;
class QSystemTrayIcon;

namespace tavlen {

class PopupWindow;
class StatusNotifierItem;
class StatusNotifierRegistration;

// The tray item: the timer's symbol and the minutes left in a square picture, the whole
// time as its label beside the picture where the panel shows one, and as its tooltip; a
// click toggles the popup, and its context menu quits. While no tray shows the item the
// popup is an ordinary window whose title carries the time.
class TrayController : public QObject {
    Q_OBJECT
public:
    // What may show tray items on this desktop: a panel that reads them over the session
    // bus, whose watcher is followed as it comes and goes, an older panel that embeds X
    // windows, or nothing.
    enum class Host { statusNotifierWatcher, xembed, none };
    static Host findHost();

    // The item shown by `host`; a D-Bus panel's over the session bus.
    TrayController(PopupWindow& popup, Host host, QObject* parent = nullptr);
    // The item offered to the StatusNotifierWatcher on `bus`.
    TrayController(PopupWindow& popup, const QDBusConnection& bus, QObject* parent = nullptr);
    ~TrayController() override;

    // From now on the popup stays within the user's reach: while a tray shows the item it
    // hangs from the item; while none does, now or later, it is an ordinary window, shown,
    // whose closing quits the application. A panel's watcher answers within milliseconds:
    // its first answers are awaited, without blocking, `firstAnswerWithin` at most, so that
    // a desktop with a tray sees no window flash at each start, also while a busy login
    // keeps the watcher from answering for a moment, and one whose watcher hangs still
    // gets the window within seconds. Where no watcher runs, or one says that no panel
    // shows the item, the window shows as soon as that is known.
    void keepPopupReachable();
    static constexpr std::chrono::milliseconds firstAnswerWithin{3000};

    // Redraws the item; an empty time shows the symbol alone.
    void show(const MenuBarLabel& label);
    // Opens the popup by `position` where the panel names one, else by the tray icon or the
    // cursor; closes it when it is open.
    void togglePopup(const QPoint& position = {});

    // A tray shows the item now.
    bool hasTray() const;
    QMenu* contextMenu() const { return menu_.get(); }
    const QString& symbol() const { return symbol_; }
    const QString& time() const { return time_; }
    const QString& tooltip() const { return tooltip_; }

private:
    TrayController(PopupWindow& popup, QObject* parent);
    void showAsStatusNotifierItem(const QDBusConnection& bus);
    void showAsSystemTrayIcon();
    // Takes what shows the item now, and the popup's kind with it once it is kept reachable.
    void follow();
    void reachPopup(bool throughTray);
    void showTitle();

    PopupWindow& popup_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<StatusNotifierRegistration> registration_;
    QSystemTrayIcon* tray_ = nullptr;
    // An X tray shows the icon where no panel's watcher runs.
    bool embedsWithoutWatcher_ = false;
    bool keptReachable_ = false;
    bool awaitingFirstAnswer_ = false;
    std::optional<bool> reachedThroughTray_;
    TrayBadge badge_;
    QString symbol_;
    QString time_;
    QString tooltip_;
};

}  // namespace tavlen
