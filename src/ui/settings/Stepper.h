#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QToolButton;

namespace tavlen {

// A whole number with a label and buttons that step it within a range. It shows the
// value it is given as it is, also outside the range; only a press changes it, and the
// result of a press is kept within the range.
class Stepper : public QWidget {
    Q_OBJECT
public:
    using Label = std::function<QString(std::int64_t)>;

    Stepper(Label label, std::int64_t minimum, std::int64_t maximum, std::int64_t step, QWidget* parent = nullptr);

    void setValue(std::int64_t value);
    std::int64_t value() const { return value_; }
    QLabel* label() const { return label_; }
    QToolButton* decreaseButton() const { return decrease_; }
    QToolButton* increaseButton() const { return increase_; }

signals:
    // A press asks for `value`.
    void stepped(std::int64_t value);

private:
    void press(int direction);
    void showValue();

    Label text_;
    std::int64_t minimum_;
    std::int64_t maximum_;
    std::int64_t step_;
    std::int64_t value_ = 0;
    QLabel* label_;
    QToolButton* decrease_;
    QToolButton* increase_;
};

}  // namespace tavlen
