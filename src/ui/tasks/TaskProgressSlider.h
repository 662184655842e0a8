#pragma once

#include <QWidget>

#include <functional>

namespace tavlen {

// A drawn progress track with a thumb. A press starts a drag at once (it needs no
// movement), every pointer position is written as a value, and the end of the drag is
// reported, so that the owner can commit once per drag.
class TaskProgressSlider : public QWidget {
public:
    explicit TaskProgressSlider(QWidget* parent = nullptr);

    // The progress shown; drawn clamped to 0...1.
    void setValue(double value);
    double value() const { return value_; }
    bool isEditing() const { return isEditing_; }
    // Forgets a drag in progress without reporting its end: its value goes nowhere.
    void cancelDrag() { isEditing_ = false; }

    // Called with each value the pointer sets: the pointer's share of the width, clamped.
    void onValueWritten(std::function<void(double)> written) { written_ = std::move(written); }
    // Called with true when a drag starts and with false when it ends.
    void onEditingChanged(std::function<void(bool)> changed) { editingChanged_ = std::move(changed); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal trackWidth() const;
    void write(qreal x);
    void updateAccessibleValue();

    double value_ = 0;
    bool isEditing_ = false;
    std::function<void(double)> written_;
    std::function<void(bool)> editingChanged_;
};

}  // namespace tavlen
