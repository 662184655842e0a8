/*
 * Makes a parentless label in the theme font for the given style, bold when asked.
 */
#include "ui/app/StyledLabel.h"

#include <QFont>
#include <QPalette>

namespace tavlen {

QLabel* styledLabel(const QString& text, Theme::TextStyle style, const QColor& color, bool bold) {
    auto* label = new QLabel(text);
    QFont font = Theme::font(style);
    font.setBold(bold);
    label->setFont(font);
    // An invalid colour, such as QColor(), leaves the palette's text colour as inherited.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

}  // namespace tavlen
