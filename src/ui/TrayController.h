#pragma once

#include "features/app/MenuBarLabel.h"

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace tavlen {

class PopupWindow;

// The tray item: the timer's symbol with the remaining time drawn beside it, the time
// also as its tooltip; a click toggles the popup, and its context menu quits. Without a
// tray the popup is an ordinary window whose title carries the time.
class TrayController : public QObject {
    Q_OBJECT
public:
    explicit TrayController(PopupWindow& popup, QObject* parent = nullptr);
    ~TrayController() override;

    // Redraws the icon; an empty time shows the symbol alone.
    void show(const MenuBarLabel& label);
    void togglePopup();

    bool hasTray() const { return tray_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QMenu* contextMenu() const { return menu_.get(); }
    const QString& symbol() const { return symbol_; }
    const QString& time() const { return time_; }
    const QString& tooltip() const { return tooltip_; }

private:
    PopupWindow& popup_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    QString symbol_;
    QString time_;
    QString tooltip_;
};

}  // namespace tavlen
