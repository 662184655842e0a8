#include "ui/tasks/TaskProgressSlider.h"

#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavlen {
namespace {
constexpr qreal trackHeight = 4;
constexpr qreal thumbDiameter = 12;

double clamped(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}
}  // namespace

TaskProgressSlider::TaskProgressSlider(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
    updateAccessibleValue();
}

void TaskProgressSlider::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    updateAccessibleValue();
    update();
}

QSize TaskProgressSlider::sizeHint() const { return {120, 20}; }
QSize TaskProgressSlider::minimumSizeHint() const { return {24, 20}; }

qreal TaskProgressSlider::trackWidth() const { return std::max<qreal>(width(), 1); }

void TaskProgressSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal w = trackWidth();
    const qreal filled = w * clamped(value_);
    const qreal middle = height() / 2.0;

    QColor track = Theme::secondaryText();
    track.setAlphaF(0.25);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(0, middle - trackHeight / 2, w, trackHeight), trackHeight / 2, trackHeight / 2);

    painter.setBrush(Theme::blue());
    if (filled > 0) {
        painter.drawRoundedRect(QRectF(0, middle - trackHeight / 2, filled, trackHeight), trackHeight / 2,
                                trackHeight / 2);
    }

    const qreal thumbX = std::min(w - thumbDiameter, std::max(filled - thumbDiameter / 2, 0.0));
    const QRectF thumb(thumbX, middle - thumbDiameter / 2, thumbDiameter, thumbDiameter);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(thumb.adjusted(-1, -1, 1, 1));
    painter.setBrush(Theme::blue());
    painter.drawEllipse(thumb);
}

void TaskProgressSlider::write(qreal x) {
    const double next = clamped(x / trackWidth());
    setValue(next);
    if (written_) written_(next);
}

void TaskProgressSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (!isEditing_) {
        isEditing_ = true;
        if (editingChanged_) editingChanged_(true);
    }
    write(event->position().x());
}

void TaskProgressSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!isEditing_) {
        event->ignore();
        return;
    }
    event->accept();
    write(event->position().x());
}

void TaskProgressSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEditing_) {
        event->ignore();
        return;
    }
    event->accept();
    write(event->position().x());
    isEditing_ = false;
    if (editingChanged_) editingChanged_(false);
}

void TaskProgressSlider::updateAccessibleValue() {
    setAccessibleDescription(QStringLiteral("%1%").arg(static_cast<int>(std::floor(clamped(value_) * 100))));
}

}  // namespace tavlen
