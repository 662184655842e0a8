#pragma once

#include <QLabel>

class QTextLayout;

namespace tavlen {

// A plain-text label that wraps at word boundaries and, where a word is longer than the
// line, inside the word, so that a long unbroken line (a URL, a dump) stays within the
// row. Draws at most `maximumLines` lines. Screen readers read it as a label.
class WrappingTextLabel : public QLabel {
public:
    explicit WrappingTextLabel(QWidget* parent = nullptr);

    void setPlainText(const QString& text);
    // 0: no limit.
    void setMaximumLines(int lines);

    // `text` with its line breaks ("\r\n", "\n", "\r") as the separators that QTextLayout
    // breaks lines at.
    static QString withLineSeparators(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out `width` wide into `layout`; returns its height.
    qreal layOut(QTextLayout& layout, qreal width) const;
    void forgetSizes();

    int maximumLines_ = 0;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
    mutable QSize cachedHint_;
};

}  // namespace tavlen
