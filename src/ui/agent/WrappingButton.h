#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>

class QFont;

namespace tavlen {

// A push button whose label wraps at word boundaries and, where a word is longer than the
// line, inside the word: a label longer than the button is wide takes more lines, never
// more width. The label is shown as given (an "&" marks no shortcut) and is the button's
// accessible name; a click, Space and a screen reader press it as any other button. Who
// places it gives it the height its label needs at its width (`textHeight` and `chrome`).
class WrappingButton : public QPushButton {
public:
    explicit WrappingButton(const QString& label, QWidget* parent = nullptr);

    // What the button adds to its label on either side: padding, border and icon.
    QSize chrome() const;
    // The height of `label` in `font` drawn in lines of `textWidth`, as the button draws it.
    static int textHeight(const QString& label, const QFont& font, int textWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // `label` broken into the lines that fit `width`, one per line of the result, in the
    // form a button's text takes.
    static QString shownText(const QString& label, const QFont& font, int width);

    QString label_;
};

}  // namespace tavlen
