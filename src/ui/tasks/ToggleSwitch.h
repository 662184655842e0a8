#pragma once

#include <QAbstractButton>

namespace tavlen {

// An on/off switch: a capsule with a sliding knob, checkable, without a text of its own.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavlen
