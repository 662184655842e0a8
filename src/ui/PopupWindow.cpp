#include "ui/PopupWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {

namespace {
constexpr Qt::WindowFlags popupFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}  // namespace

PopupWindow::PopupWindow(bool asPopup, QWidget* parent) : QWidget(parent), asPopup_(asPopup) {
    setWindowTitle(QStringLiteral("tavlen"));
    if (asPopup_) setWindowFlags(popupFlags);
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void PopupWindow::setContent(QWidget* content) { layout()->addWidget(content); }

void PopupWindow::showNear(const QRect& anchor) {
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
    QPoint position(anchor.center().x() - width / 2, anchor.bottom() + 4);
    if (position.y() + height > area.bottom()) position.setY(anchor.top() - height - 4);
    position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - width)));
    position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - height)));
    move(position);
    show();
    raise();
    activateWindow();
}

void PopupWindow::setPopup(bool asPopup) {
    if (asPopup == asPopup_) return;
    asPopup_ = asPopup;
    // Hidden by the change of its kind, not by a click outside it.
    dismissing_ = true;
    setWindowFlags(asPopup_ ? popupFlags : Qt::WindowFlags(Qt::Window));
    dismissing_ = false;
    // Qt takes a tool window's closing as no reason to quit and keeps that for the window
    // it becomes: an ordinary window's closing may quit again.
    setAttribute(Qt::WA_QuitOnClose, !asPopup_);
}

void PopupWindow::dismiss() {
    dismissing_ = true;
    hide();
    dismissing_ = false;
}

bool PopupWindow::closedByOutsideClickJustNow() const {
    return asPopup_ && closedOutside_.isValid() && !closedOutside_.hasExpired(400);
}

bool PopupWindow::event(QEvent* event) {
    // A modal chooser that the popup opened (a note or folder dialog) takes the activation
    // without closing it: its answer is for the popup's content.
    if (asPopup_ && event->type() == QEvent::WindowDeactivate && isVisible() && !QApplication::activeModalWidget()) {
        hide();
    }
    return QWidget::event(event);
}

void PopupWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusFirstControl();
}

void PopupWindow::focusFirstControl() {
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void PopupWindow::hideEvent(QHideEvent* event) {
    if (dismissing_) {
        closedOutside_.invalidate();
    } else {
        closedOutside_.start();
    }
    QWidget::hideEvent(event);
}

}  // namespace tavlen
