/*
 * Draws a checkable button without text at a fixed 32×18 size. It has a rounded track, blue when
 * checked and faded secondary text colour when not, with a white knob at the right or left end. A
 * light blue outline is added while the switch has focus.
 */
#include "ui/tasks/ToggleSwitch.h"

#include "ui/Theme.h"

#include <QPainter>

namespace tavlen {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {32, 18}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A half-pixel inset keeps the antialiased edges inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor off = Theme::secondaryText();
    off.setAlphaF(0.45);
    painter.setBrush(isChecked() ? Theme::blue() : off);
    painter.drawRoundedRect(track, radius, radius);
    // The knob has a 2px margin on each side. A height of 18 gives a 17-high track and a 13-pixel
    // knob.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::blue().lighter(140), 1));
        painter.drawRoundedRect(track, radius, radius);
    }
}

}  // namespace tavlen
