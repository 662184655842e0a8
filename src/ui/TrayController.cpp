#include "ui/TrayController.h"

#include "ui/PopupWindow.h"
#include "ui/tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tavlen {
namespace {
// Asks the bus, which answers at once, not the watcher: a panel's watcher that has no
// host yet is rare, and asking it would wait on another program at every start.
bool statusNotifierWatcherOn(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    auto call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.kde.StatusNotifierWatcher");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}
}  // namespace

TrayController::Host TrayController::findHost() {
    // Only a desktop has panels; the offscreen platform has none.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return Host::none;
    if (statusNotifierWatcherOn(QDBusConnection::sessionBus())) return Host::statusNotifierWatcher;
    return QSystemTrayIcon::isSystemTrayAvailable() ? Host::xembed : Host::none;
}

TrayController::TrayController(PopupWindow& popup, QObject* parent)
    : QObject(parent), popup_(popup), menu_(std::make_unique<QMenu>()) {
    // Stands in for the settings view's Quit button, the application's only way out.
    menu_->addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
}

TrayController::TrayController(PopupWindow& popup, Host host, QObject* parent) : TrayController(popup, parent) {
    if (host == Host::statusNotifierWatcher) showAsStatusNotifierItem(QDBusConnection::sessionBus());
    if (host == Host::xembed) showAsSystemTrayIcon();
}

TrayController::TrayController(PopupWindow& popup, const QDBusConnection& bus, QObject* parent)
    : TrayController(popup, parent) {
    showAsStatusNotifierItem(bus);
}

void TrayController::showAsStatusNotifierItem(const QDBusConnection& bus) {
    item_ = std::make_unique<StatusNotifierItem>(bus, *menu_);
    connect(item_.get(), &StatusNotifierItem::activated, this, &TrayController::togglePopup);
    connect(item_.get(), &StatusNotifierItem::contextMenuRequested, menu_.get(),
            [this](const QPoint& position) { menu_->popup(position); });
}

void TrayController::showAsSystemTrayIcon() {
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) togglePopup();
    });
}

TrayController::~TrayController() {
    // The tray item goes before the menu it shows.
    delete tray_;
}

void TrayController::show(const MenuBarLabel& label) {
    symbol_ = QString::fromStdString(label.symbol);
    time_ = QString::fromStdString(label.time);
    tooltip_ = time_.isEmpty() ? QStringLiteral("tavlen") : time_;
    if (!hasTray()) {
        popup_.setWindowTitle(time_.isEmpty() ? QStringLiteral("tavlen") : QStringLiteral("tavlen — %1").arg(time_));
        return;
    }
    const bool redrawn = badge_.update(symbol_, time_);
    if (item_) {
        if (redrawn) item_->setPictures(badge_.images());
        item_->setToolTip(tooltip_);
        item_->setLabel(time_);
        return;
    }
    if (redrawn) tray_->setIcon(badge_.icon());
    tray_->setToolTip(tooltip_);
    if (!tray_->isVisible()) tray_->show();
}

void TrayController::togglePopup(const QPoint& position) {
    if (popup_.isVisible()) {
        popup_.dismiss();
        return;
    }
    // The click on the icon already closed the popup as a click outside it.
    if (popup_.closedByOutsideClickJustNow()) return;
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    // Under Wayland an application does not know the cursor outside its windows, so the
    // panel's point comes first; many panels name none and send (0, 0).
    if (!anchor.isValid() || anchor.isEmpty()) {
        anchor = QRect(position.isNull() ? QCursor::pos() : position, QSize(1, 1));
    }
    popup_.showNear(anchor);
}

}  // namespace tavlen
