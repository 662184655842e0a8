/*
 * Turns presses into requests rather than changes: a press computes the next value and emits it
 * through `stepped` without storing it. Only setValue stores a value, and then showValue redraws
 * the label, the enabled buttons and their accessible names from it.
 */
#include "ui/settings/Stepper.h"

#include "model/Saturating.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace tavlen {

Stepper::Stepper(Label label, std::int64_t minimum, std::int64_t maximum, std::int64_t step, QWidget* parent)
    : QWidget(parent),
      text_(std::move(label)),
      minimum_(minimum),
      maximum_(maximum),
      step_(step),
      label_(new QLabel),
      decrease_(new QToolButton),
      increase_(new QToolButton) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label_, 1);
    decrease_->setText(QStringLiteral("−"));
    increase_->setText(QStringLiteral("+"));
    for (auto* button : {decrease_, increase_}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoRaise(false);
        row->addWidget(button);
    }
    connect(decrease_, &QToolButton::clicked, this, [this] { press(-1); });
    connect(increase_, &QToolButton::clicked, this, [this] { press(1); });
    showValue();
}

void Stepper::setValue(std::int64_t value) {
    // An equal value redraws nothing, so the constructor has to show the starting 0 itself.
    if (value == value_) return;
    value_ = value;
    showValue();
}

void Stepper::press(int direction) {
    // Saturating arithmetic keeps value_ ± step from overflowing before the clamp. Example with
    // range 1..120, step 5 and value 118: increase gives 123, clamped to 120, which is emitted; at
    // 120 the result equals value_ and nothing is sent.
    const auto next = std::clamp(direction > 0 ? saturatingAdd(value_, step_) : saturatingSubtract(value_, step_),
                                 minimum_, maximum_);
    if (next != value_) emit stepped(next);
}

void Stepper::showValue() {
    const QString text = text_(value_);
    label_->setText(text);
    // Both states follow the value as shown. A value of 130 with maximum 120 leaves only decrease
    // enabled, and its press asks for 120.
    decrease_->setEnabled(value_ > minimum_);
    increase_->setEnabled(value_ < maximum_);
    decrease_->setAccessibleName(QStringLiteral("Decrease ") + text);
    increase_->setAccessibleName(QStringLiteral("Increase ") + text);
}

}  // namespace tavlen
