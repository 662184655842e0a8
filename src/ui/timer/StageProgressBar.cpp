#include "ui/timer/StageProgressBar.h"

#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavlen {

StageProgressBar::StageProgressBar(QWidget* parent) : QWidget(parent), color_(Theme::blue()) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glide_.setDuration(glideMs);
    glide_.setEasingCurve(QEasingCurve::Linear);
    connect(&glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int before = fillPixels(shown_);
        shown_ = value.toDouble();
        // A glide over a few pixels ticks far more often than the fill moves.
        if (fillPixels(shown_) != before) update();
    });
}

void StageProgressBar::setProgress(double fraction, const QColor& color) {
    if (!std::isfinite(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (color != color_) {
        color_ = color;
        update();
    }
    if (fraction == target_) return;
    target_ = fraction;
    // Hidden, or less than a pixel or so to go: no glide to see, and none to pay for.
    if (!isVisible() || std::abs(fillPixels(target_) - fillPixels(shown_)) < 2) {
        jumpToTarget();
        return;
    }
    glide_.stop();
    glide_.setStartValue(shown_);
    glide_.setEndValue(target_);
    glide_.start();
}

void StageProgressBar::jumpToTarget() {
    glide_.stop();
    if (fillPixels(shown_) != fillPixels(target_)) update();
    shown_ = target_;
}

int StageProgressBar::fillPixels(double fraction) const {
    return static_cast<int>(std::lround(fraction * width() * devicePixelRatioF()));
}

void StageProgressBar::showEvent(QShowEvent* event) {
    // What changed while hidden is shown as it stands now.
    jumpToTarget();
    QWidget::showEvent(event);
}

void StageProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), height());
    const qreal radius = 4;
    painter.setBrush(Theme::controlBackground());
    painter.drawRoundedRect(track, radius, radius);
    const qreal fill = track.width() * shown_;
    if (fill <= 0) return;
    const qreal fillRadius = std::min(radius, fill / 2);
    painter.setBrush(color_);
    painter.drawRoundedRect(QRectF(0, 0, fill, track.height()), fillRadius, fillRadius);
}

}  // namespace tavlen
