#include "ui/TrayController.h"

#include "ui/PopupWindow.h"
#include "ui/tray/StatusNotifierItem.h"
#include "ui/tray/StatusNotifierRegistration.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tavlen {

TrayController::Host TrayController::findHost() {
    // Only a desktop has panels; the offscreen platform has none.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return Host::none;
    // Whether a panel shows the item is known from its watcher's answers, which come later.
    if (QDBusConnection::sessionBus().isConnected()) return Host::statusNotifierWatcher;
    return QSystemTrayIcon::isSystemTrayAvailable() ? Host::xembed : Host::none;
}

TrayController::TrayController(PopupWindow& popup, QObject* parent)
    : QObject(parent), popup_(popup), menu_(std::make_unique<QMenu>()) {
    // Stands in for the settings view's Quit button, the application's only way out.
    menu_->addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
}

TrayController::TrayController(PopupWindow& popup, Host host, QObject* parent) : TrayController(popup, parent) {
    if (host == Host::statusNotifierWatcher) {
        showAsStatusNotifierItem(QDBusConnection::sessionBus());
        embedsWithoutWatcher_ = QGuiApplication::platformName() == QLatin1String("xcb");
    }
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
    registration_ = std::make_unique<StatusNotifierRegistration>(bus);
    connect(registration_.get(), &StatusNotifierRegistration::changed, this, &TrayController::follow);
}

void TrayController::showAsSystemTrayIcon() {
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) togglePopup();
    });
    if (symbol_.isEmpty()) return;
    badge_.update(symbol_, time_);
    tray_->setIcon(badge_.icon());
    tray_->setToolTip(tooltip_);
    tray_->show();
}

TrayController::~TrayController() {
    // The tray item goes before the menu it shows.
    delete tray_;
}

bool TrayController::hasTray() const { return (registration_ && registration_->isShown()) || tray_; }

void TrayController::keepPopupReachable() {
    keptReachable_ = true;
    if (registration_ && !registration_->hasAnswered()) {
        awaitingFirstAnswer_ = true;
        QTimer::singleShot(firstAnswerWithin, this, [this] {
            awaitingFirstAnswer_ = false;
            follow();
        });
    }
    follow();
}

void TrayController::follow() {
    const bool itemShown = registration_ && registration_->isShown();
    // An older panel that embeds X windows shows the icon where no panel's watcher runs.
    const bool iconWanted = !itemShown && embedsWithoutWatcher_ && registration_->watcherRuns() == false &&
                            QSystemTrayIcon::isSystemTrayAvailable();
    if (iconWanted && !tray_) showAsSystemTrayIcon();
    if (!iconWanted && embedsWithoutWatcher_ && tray_) {
        delete tray_;
        tray_ = nullptr;
    }
    if (!keptReachable_) return;
    if (awaitingFirstAnswer_ && !registration_->hasAnswered()) return;
    awaitingFirstAnswer_ = false;
    reachPopup(hasTray());
}

void TrayController::reachPopup(bool throughTray) {
    if (reachedThroughTray_ == throughTray) return;
    reachedThroughTray_ = throughTray;
    if (throughTray) {
        // Off before the window goes, so that its going never counts as the last closing.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        popup_.setPopup(true);
    } else {
        popup_.setPopup(false);
        popup_.show();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
    showTitle();
}

void TrayController::showTitle() {
    // A tray's popup has no title bar, and a screen reader would hear its title change.
    const bool withTime = !popup_.isPopup() && !time_.isEmpty();
    popup_.setWindowTitle(withTime ? QStringLiteral("tavlen — %1").arg(time_) : QStringLiteral("tavlen"));
}

void TrayController::show(const MenuBarLabel& label) {
    symbol_ = QString::fromStdString(label.symbol);
    time_ = QString::fromStdString(label.time);
    tooltip_ = time_.isEmpty() ? QStringLiteral("tavlen") : time_;
    showTitle();
    if (!item_ && !tray_) return;
    const bool redrawn = badge_.update(symbol_, time_);
    if (item_) {
        if (redrawn) item_->setPictures(badge_.images());
        item_->setToolTip(tooltip_);
        item_->setLabel(time_);
    }
    if (tray_) {
        if (redrawn) tray_->setIcon(badge_.icon());
        tray_->setToolTip(tooltip_);
        if (!tray_->isVisible()) tray_->show();
    }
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
