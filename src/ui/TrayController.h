#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace tavlen {

class PopupWindow;

// The tray item: our symbol with the remaining time drawn beside it; a click toggles
// the popup. Without a tray the popup is an ordinary window, shown at start.
class TrayController : public QObject {
    Q_OBJECT
public:
    TrayController(PopupWindow& popup, QObject* parent = nullptr);

    // Redraws the icon; an empty `time` shows the symbol alone.
    void setLabel(const QString& symbol, const QString& time);
    void togglePopup();
    bool hasTray() const { return tray_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    const QString& tooltip() const { return tooltip_; }

private:
    PopupWindow& popup_;
    QSystemTrayIcon* tray_ = nullptr;
    QString tooltip_;
};

}  // namespace tavlen
