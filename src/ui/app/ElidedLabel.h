#pragma once

#include <QLabel>

namespace tavlen {

// A one-line label that leaves out part of its text, with "…" in its place, where the
// text is wider than the label: the end by default. It never widens its row, and its
// tooltip and accessible description hold the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    Qt::TextElideMode mode_ = Qt::ElideRight;
};

}  // namespace tavlen
