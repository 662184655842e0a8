#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace tavlen {

// The timer's progress bar: a rounded track and a fill that glides linearly to each new
// value over one second, so it moves smoothly between the ticks.
class StageProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 8;
    static constexpr int glideMs = 1000;

    explicit StageProgressBar(QWidget* parent = nullptr);

    // `fraction` is clamped to 0...1; the colour changes at once.
    void setProgress(double fraction, const QColor& color);
    double targetProgress() const { return target_; }
    // The fraction the fill covers at this moment of its glide.
    double shownProgress() const { return shown_; }
    const QColor& fillColor() const { return color_; }

    QSize sizeHint() const override { return {100, barHeight}; }
    QSize minimumSizeHint() const override { return {0, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void jumpToTarget();
    int fillPixels(double fraction) const;

    QVariantAnimation glide_;
    double shown_ = 0;
    double target_ = 0;
    QColor color_;
};

}  // namespace tavlen
