#pragma once

#include <QWidget>

#include <functional>

namespace tavlen {

// A drawn progress track with a thumb. Every change made to it is an edit with a start,
// written values and an end, so that the owner can commit once per edit:
// - a press starts a drag at once (it needs no movement), every pointer position is
//   written, and the release ends it;
// - the arrow keys move the shown percentage by one, Page Up and Page Down by ten, Home
//   and End to either end; a key held down is one edit, which ends when the key is let
//   go or the focus leaves;
// - assistive technology sets a whole percentage through the accessible value, or steps
//   by one with the increase and decrease actions, each an edit of its own.
// A value written while another edit is in progress joins that edit.
class TaskProgressSlider : public QWidget {
    Q_OBJECT
public:
    explicit TaskProgressSlider(QWidget* parent = nullptr);

    // The progress shown; drawn clamped to 0...1. Showing a value reports nothing.
    void setValue(double value);
    double value() const { return value_; }
    // The percentage shown and read to screen readers: the value clamped to 0...1, as a
    // whole percentage truncated toward zero.
    int percent() const;
    bool isEditing() const { return editing_ != Editing::none; }
    // Forgets an edit in progress without reporting its end: its value goes nowhere.
    void cancelDrag() { editing_ = Editing::none; }

    // Writes the value of a whole percentage (clamped to 0...100) as assistive technology
    // sets it: an edit of its own, or part of the one in progress.
    void setPercent(int percent);

    // Called with each value written: the pointer's share of the width, or the value of
    // the percentage chosen, clamped to 0...1.
    void onValueWritten(std::function<void(double)> written) { written_ = std::move(written); }
    // Called with true when an edit starts and with false when it ends.
    void onEditingChanged(std::function<void(bool)> changed) { editingChanged_ = std::move(changed); }

    // The value whose percentage reads `percent` (within 0...100): the plain quotient
    // may fall a hair short of it (0.29 × 100 < 29).
    static double valueOfPercent(int percent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Editing { none, byPointer, byKeys };

    qreal trackWidth() const;
    void begin(Editing by);
    void end();
    void write(double value);
    void writeAt(qreal x);
    // The percentage a key moves to; -1 for a key the slider does not take.
    int percentForKey(int key) const;

    double value_ = 0;
    Editing editing_ = Editing::none;
    std::function<void(double)> written_;
    std::function<void(bool)> editingChanged_;
};

}  // namespace tavlen
