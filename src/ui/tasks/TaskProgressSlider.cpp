/*
 * Draws a progress track with a thumb, and turns pointer drags, arrow and page keys, and
 * accessibility requests into edits that have a start and an end. Every input path goes through
 * write, which clamps the value, shows it with setValue and passes it to the written callback.
 * begin and end report the start and end of an edit once, and editing_ records which input owns
 * the edit, so a mouse release or a key release ends only its own edit. setPercent wraps one write
 * in its own begin and end unless an edit is already open. The accessible interface is registered
 * once, by the first slider built, and reads and writes through percent and setPercent.
 */
#include "ui/tasks/TaskProgressSlider.h"

#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavlen {
namespace {
constexpr qreal trackHeight = 4;
constexpr qreal thumbDiameter = 12;
constexpr int pageStep = 10;

// NaN maps to 0 because std::clamp compares it false both ways and would return it unchanged;
// every other value is pinned to 0...1, so painting and percent never see a value beyond the
// track.
double clamped(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

// What screen readers know of the slider: a slider named by its accessible name, the
// percentage shown as its value text, and a value in whole percentages that a tool may
// set or step, each change an edit of its own.
class TaskProgressSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TaskProgressSliderAccessible(TaskProgressSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Returns nullptr for every other class, so Qt's other factories or its defaults build those
    // interfaces; a slider interface is made only when the object really is a TaskProgressSlider.
    static QAccessibleInterface* create(const QString& className, QObject* object) {
        if (className != QLatin1String(TaskProgressSlider::staticMetaObject.className())) return nullptr;
        auto* slider = qobject_cast<TaskProgressSlider*>(object);
        return slider ? new TaskProgressSliderAccessible(slider) : nullptr;
    }

    // Exposing the value interface is what lets a screen reader see currentValue, setCurrentValue
    // and the limits below; every other interface type goes to the base widget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value text follows percent, so a value of 0.295 reads as "29%".
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QStringLiteral("%1%").arg(slider()->percent());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->percent(); }
    // Requests that are not numbers, or are NaN, are dropped. Other requests are clamped to
    // 0...100 and rounded to the nearest whole number, so 42.6 becomes 43. The result is then
    // written through setPercent.
    void setCurrentValue(const QVariant& value) override {
        bool isNumber = false;
        const double percent = value.toDouble(&isNumber);
        if (!isNumber || std::isnan(percent)) return;
        slider()->setPercent(static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0))));
    }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    // Steps by one through setPercent, whose valueOfPercent clamps the target, so increasing at
    // 100 writes 100 again rather than going past it.
    void doAction(const QString& name) override {
        if (name == increaseAction()) {
            slider()->setPercent(slider()->percent() + 1);
        } else if (name == decreaseAction()) {
            slider()->setPercent(slider()->percent() - 1);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    TaskProgressSlider* slider() const { return static_cast<TaskProgressSlider*>(widget()); }
};
}  // namespace

TaskProgressSlider::TaskProgressSlider(QWidget* parent) : QWidget(parent) {
    // The static's initialiser runs only once, so only the first slider built installs the
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&TaskProgressSliderAccessible::create);
        return true;
    }();
    (void)installed;
    setMinimumHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab reaches it, a press does not focus it: a row that takes the focus scrolls into
    // view, which would move the row under the pointer's drag.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Progress"));
}

// Repaints only when the value changes. It sends an accessibility value-change event only when the
// shown whole percentage changes, so a move from 0.301 to 0.305 stays at 30% and stays silent.
void TaskProgressSlider::setValue(double value) {
    if (value == value_) return;
    const int shownBefore = percent();
    value_ = value;
    update();
    if (percent() != shownBefore && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, percent());
        QAccessible::updateAccessibility(&event);
    }
}

int TaskProgressSlider::percent() const { return static_cast<int>(std::floor(clamped(value_) * 100)); }

double TaskProgressSlider::valueOfPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // The loop below then raises the value one representable double at a time, toward 1.0, until
    // floor(value * 100) is no longer below the request, so percent() of the result reads back as
    // the requested number.
    double value = percent / 100.0;
    while (std::floor(value * 100) < percent) value = std::nextafter(value, 1.0);
    return value;
}

QSize TaskProgressSlider::sizeHint() const { return {120, 20}; }
QSize TaskProgressSlider::minimumSizeHint() const { return {24, 20}; }

// At least 1, so writeAt never divides by zero on a widget that has no width yet.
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

    // Centres the thumb on the filled end but keeps it inside the track. With w = 100 and filled =
    // 3, its left edge is max(3 - 6, 0) = 0. With filled = 100, it is min(100 - 12, 94) = 88.
    const qreal thumbX = std::min(w - thumbDiameter, std::max(filled - thumbDiameter / 2, 0.0));
    const QRectF thumb(thumbX, middle - thumbDiameter / 2, thumbDiameter, thumbDiameter);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(thumb.adjusted(-1, -1, 1, 1));
    painter.setBrush(Theme::blue());
    painter.drawEllipse(thumb);
    // The ring marks the slider that the arrow keys will move.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::blue().lighter(140), 1.5));
        painter.drawEllipse(thumb.adjusted(-2.5, -2.5, 2.5, 2.5));
    }
}

// A second begin while an edit is open reports nothing again. A key press during a drag leaves the
// pointer owning the edit.
void TaskProgressSlider::begin(Editing by) {
    if (editing_ != Editing::none) {
        // A press during a held key takes the edit over: its release ends it.
        if (by == Editing::byPointer) editing_ = by;
        return;
    }
    editing_ = by;
    if (editingChanged_) editingChanged_(true);
}

// Ignores calls when no edit is open, so a key release after focusOut, or after cancelDrag,
// reports no second end.
void TaskProgressSlider::end() {
    if (editing_ == Editing::none) return;
    editing_ = Editing::none;
    if (editingChanged_) editingChanged_(false);
}

// Shows the clamped value before it calls written_, so the callback sees what the slider now
// holds; a drag past the right end writes 1.7 as 1.0.
void TaskProgressSlider::write(double value) {
    const double next = clamped(value);
    setValue(next);
    if (written_) written_(next);
}

// x is in widget coordinates, so a drag left of the widget gives a negative share, which write
// clamps to 0.
void TaskProgressSlider::writeAt(qreal x) { write(x / trackWidth()); }

// With no edit open, its single write is bracketed as a key edit of its own. Inside a drag or a
// held key it only writes, so the owner still commits once, when that edit ends.
void TaskProgressSlider::setPercent(int percent) {
    const bool ownEdit = editing_ == Editing::none;
    if (ownEdit) begin(Editing::byKeys);
    write(valueOfPercent(percent));
    if (ownEdit) end();
}

// Other buttons are ignored so that the parent may handle them. The press position is written at
// once, so a click without movement still sets the value.
void TaskProgressSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    begin(Editing::byPointer);
    writeAt(event->position().x());
}

// Moves count only while the pointer owns the edit, so they do nothing during a key edit or after
// cancelDrag.
void TaskProgressSlider::mouseMoveEvent(QMouseEvent* event) {
    if (editing_ != Editing::byPointer) {
        event->ignore();
        return;
    }
    event->accept();
    writeAt(event->position().x());
}

// The release position is written before end, so the last value reaches the owner before the end
// is reported; a release while keys own the edit is ignored.
void TaskProgressSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || editing_ != Editing::byPointer) {
        event->ignore();
        return;
    }
    event->accept();
    writeAt(event->position().x());
    end();
}

// Steps from the shown percentage, not the raw value, so Right from 0.295 (29%) goes to 30%;
// results stay within 0...100.
int TaskProgressSlider::percentForKey(int key) const {
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            return std::min(percent() + 1, 100);
        case Qt::Key_Left:
        case Qt::Key_Down:
            return std::max(percent() - 1, 0);
        case Qt::Key_PageUp:
            return std::min(percent() + pageStep, 100);
        case Qt::Key_PageDown:
            return std::max(percent() - pageStep, 0);
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return 100;
        default:
            return -1;
    }
}

// Keys the slider does not take go to QWidget, so that Tab and the other keys keep working. Each
// press, auto-repeats included, writes one step from the current percentage, and begin reports
// only the first.
void TaskProgressSlider::keyPressEvent(QKeyEvent* event) {
    const int target = percentForKey(event->key());
    if (target < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    begin(Editing::byKeys);
    write(valueOfPercent(target));
}

// A release of any key the slider does not take goes to QWidget.
void TaskProgressSlider::keyReleaseEvent(QKeyEvent* event) {
    if (percentForKey(event->key()) < 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key repeats as releases and presses marked as repeats; only letting it go ends the edit.
    if (!event->isAutoRepeat() && editing_ == Editing::byKeys) end();
}

// Losing focus ends a key edit, since the key's release will not reach this widget; a pointer drag
// goes on.
void TaskProgressSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (editing_ == Editing::byKeys) end();
}

}  // namespace tavlen
