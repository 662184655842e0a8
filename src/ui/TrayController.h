#pragma once

#include "features/app/MenuBarLabel.h"
#include "ui/tray/TrayBadge.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QDBusConnection;
class QMenu;
class QSystemTrayIcon;

namespace tavlen {

class PopupWindow;
class StatusNotifierItem;

// The tray item: the timer's symbol and the minutes left in a square picture, the whole
// time as its label beside the picture where the panel shows one, and as its tooltip; a
// click toggles the popup, and its context menu quits. Without a tray the popup is an
// ordinary window whose title carries the time.
class TrayController : public QObject {
    Q_OBJECT
public:
    // What shows tray items on this desktop: a panel that reads them over D-Bus, an older
    // panel that embeds X windows, or nothing.
    enum class Host { statusNotifierWatcher, xembed, none };
    static Host findHost();

    // The item shown by `host`; a D-Bus panel's over the session bus.
    TrayController(PopupWindow& popup, Host host, QObject* parent = nullptr);
    // The item registered with the StatusNotifierWatcher on `bus`.
    TrayController(PopupWindow& popup, const QDBusConnection& bus, QObject* parent = nullptr);
    ~TrayController() override;

    // Redraws the item; an empty time shows the symbol alone.
    void show(const MenuBarLabel& label);
    // Opens the popup by `position` where the panel names one, else by the tray icon or the
    // cursor; closes it when it is open.
    void togglePopup(const QPoint& position = {});

    bool hasTray() const { return item_ || tray_; }
    QMenu* contextMenu() const { return menu_.get(); }
    const QString& symbol() const { return symbol_; }
    const QString& time() const { return time_; }
    const QString& tooltip() const { return tooltip_; }

private:
    TrayController(PopupWindow& popup, QObject* parent);
    void showAsStatusNotifierItem(const QDBusConnection& bus);
    void showAsSystemTrayIcon();

    PopupWindow& popup_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<StatusNotifierItem> item_;
    QSystemTrayIcon* tray_ = nullptr;
    TrayBadge badge_;
    QString symbol_;
    QString time_;
    QString tooltip_;
};

}  // namespace tavlen
