#include "ui/TrayController.h"

#include "ui/PopupWindow.h"
#include "ui/Symbols.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QSystemTrayIcon>

namespace tavlen {

TrayController::TrayController(PopupWindow& popup, QObject* parent) : QObject(parent), popup_(popup) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) togglePopup();
    });
    tray_->show();
}

void TrayController::setLabel(const QString& symbol, const QString& time) {
    tooltip_ = time.isEmpty() ? QStringLiteral("tavlen") : time;
    if (!tray_) {
        popup_.setWindowTitle(time.isEmpty() ? QStringLiteral("tavlen") : QStringLiteral("tavlen — %1").arg(time));
        return;
    }
    // Tray icons are square; the time is drawn beside the symbol on a wider canvas that
    // the tray scales down, so it stays legible next to the symbol.
    const int height = 64;
    QFont font = QGuiApplication::font();
    font.setPixelSize(44);
    font.setBold(true);
    const int textWidth = time.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(time) + 8;
    QPixmap canvas(height + textWidth, height);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, Symbols::pixmap(symbol, height, Qt::white));
    if (!time.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(height + 4, 0, textWidth, height), Qt::AlignVCenter | Qt::AlignLeft, time);
    }
    painter.end();
    tray_->setIcon(QIcon(canvas));
    tray_->setToolTip(tooltip_);
}

void TrayController::togglePopup() {
    if (popup_.isVisible()) {
        popup_.hide();
        return;
    }
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    if (!anchor.isValid() || anchor.isEmpty()) anchor = QRect(QCursor::pos(), QSize(1, 1));
    popup_.showNear(anchor);
}

}  // namespace tavlen
