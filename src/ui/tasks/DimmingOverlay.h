#pragma once

#include <QWidget>

#include <functional>

class QFrame;

namespace tavlen {

// A dialog drawn inside its parent rather than as a window: a black layer at 40 %
// covering the whole parent, with `content` centred above it on a rounded, shadowed card
// kept 20 points from the edges. A tap on the black layer (outside the card) calls
// `onDimTapped`; the overlay follows the parent's size.
class DimmingOverlay : public QWidget {
public:
    DimmingOverlay(QWidget* content, std::function<void()> onDimTapped, QWidget* parent);

    QWidget* card() const;
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onDim(const QPointF& position) const;

    QWidget* content_;
    QFrame* card_;
    std::function<void()> onDimTapped_;
    bool pressedOnDim_ = false;
};

}  // namespace tavlen
