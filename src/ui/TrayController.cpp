#include "ui/TrayController.h"

#include "ui/PopupWindow.h"
#include "ui/Symbols.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace tavlen {

TrayController::TrayController(PopupWindow& popup, QObject* parent)
    : QObject(parent), popup_(popup), menu_(std::make_unique<QMenu>()) {
    // Stands in for the settings view's Quit button, the application's only way out.
    menu_->addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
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
    if (!tray_) {
        popup_.setWindowTitle(time_.isEmpty() ? QStringLiteral("tavlen") : QStringLiteral("tavlen — %1").arg(time_));
        return;
    }
    // Tray icons are square; the time is drawn beside the symbol on a wider canvas that
    // the tray scales down, so it stays legible next to the symbol.
    const int height = 64;
    QFont font = QGuiApplication::font();
    font.setPixelSize(44);
    font.setBold(true);
    const int textWidth = time_.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(time_) + 8;
    QPixmap canvas(height + textWidth, height);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, Symbols::pixmap(symbol_, height, Qt::white));
    if (!time_.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(height + 4, 0, textWidth, height), Qt::AlignVCenter | Qt::AlignLeft, time_);
    }
    painter.end();
    tray_->setIcon(QIcon(canvas));
    tray_->setToolTip(tooltip_);
    if (!tray_->isVisible()) tray_->show();
}

void TrayController::togglePopup() {
    if (popup_.isVisible()) {
        popup_.dismiss();
        return;
    }
    // The click on the icon already closed the popup as a click outside it.
    if (popup_.closedByOutsideClickJustNow()) return;
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    if (!anchor.isValid() || anchor.isEmpty()) anchor = QRect(QCursor::pos(), QSize(1, 1));
    popup_.showNear(anchor);
}

}  // namespace tavlen
