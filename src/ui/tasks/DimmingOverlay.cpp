/*
 * Draws a translucent black layer over its whole parent, with the content on a shadowed card
 * centred above it. A left-button press and release that both land outside the card make one call
 * of the dim callback. Every press and release on the layer is accepted, so it does not reach the
 * widgets beneath. The overlay watches its parent through an event filter and takes the parent's
 * rectangle on each resize, so it keeps covering it.
 */
#include "ui/tasks/DimmingOverlay.h"

#include "ui/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavlen {

DimmingOverlay::DimmingOverlay(QWidget* content, std::function<void()> onDimTapped, QWidget* parent)
    : QWidget(parent), content_(content), card_(new QFrame(this)), onDimTapped_(std::move(onDimTapped)) {
    setObjectName(QStringLiteral("dimmingOverlay"));
    // The dialogs keep the dark scheme whatever the panel around them shows.
    setPalette(Theme::darkPalette());
    setAutoFillBackground(false);

    card_->setObjectName(QStringLiteral("dialogCard"));
    card_->setPalette(Theme::darkPalette());
    card_->setStyleSheet(
        QStringLiteral("QFrame#dialogCard { background-color: palette(window); border-radius: 12px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 128));
    card_->setGraphicsEffect(shadow);

    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(content_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(card_, 0, Qt::AlignCenter);

    // Without a parent the overlay neither sizes itself nor follows any resize.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Puts the overlay above the parent's children that already exist, so it covers them.
    raise();
}

QWidget* DimmingOverlay::card() const { return card_; }

void DimmingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Alpha 102 of 255 is the 40 % black of the layer.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

// The card is a child of the overlay and mouse positions are local to it, so both are in the
// overlay's coordinates and need no mapping.
bool DimmingOverlay::onDim(const QPointF& position) const { return !card_->geometry().contains(position.toPoint()); }

void DimmingOverlay::mousePressEvent(QMouseEvent* event) {
    // Swallowed either way: nothing under the layer may be reached through it.
    event->accept();
    pressedOnDim_ = event->button() == Qt::LeftButton && onDim(event->position());
}

void DimmingOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Both ends must be on the layer. A drag from the card out onto the layer, or from the layer
    // onto the card, dismisses nothing.
    const bool tapped = pressedOnDim_ && event->button() == Qt::LeftButton && onDim(event->position());
    // Cleared on every release, so a later release without its own press on the layer never
    // counts.
    pressedOnDim_ = false;
    if (tapped && onDimTapped_) onDimTapped_();
}

bool DimmingOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Handing the event on to the base lets the parent still receive its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavlen
