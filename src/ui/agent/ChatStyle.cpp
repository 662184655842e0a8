/*
 * Builds the labels, symbol pictures and buttons of the chat from the theme's fonts and colours
 * and the application palette, so each piece looks the same wherever it appears. Each factory
 * returns a new widget without a parent, which the caller must place in a layout or parent. Every
 * symbol is drawn through Symbols::pixmap at a fixed scale of 2.0, and symbolPixmap lets a caller
 * draw one picture and reuse it.
 */
#include "ui/agent/ChatStyle.h"

#include "ui/Symbols.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

namespace tavlen {

QLabel* ChatStyle::label(const QString& text, Theme::TextStyle style, const QColor& color) {
    auto* l = new QLabel(text);
    // Plain text format keeps text that looks like markup from being rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(style));
    if (color.isValid()) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
    }
    return l;
}

QLabel* ChatStyle::symbol(const char* name, int size, const QColor& color) {
    return symbol(symbolPixmap(name, size, color), size);
}

QLabel* ChatStyle::symbol(const QPixmap& picture, int size) {
    auto* l = new QLabel;
    l->setPixmap(picture);
    // The fixed size keeps the label square at the symbol's size, whatever the picture's own
    // dimensions.
    l->setFixedSize(size, size);
    return l;
}

QPixmap ChatStyle::symbolPixmap(const char* name, int size, const QColor& color) {
    return Symbols::pixmap(QString::fromUtf8(name), size, color, 2.0);
}

QToolButton* ChatStyle::symbolButton(const char* name, const QString& accessibleName, const QColor& color, int size) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon(symbolPixmap(name, size, color)));
    button->setIconSize(QSize(size, size));
    button->setAccessibleName(accessibleName);
    // The screen-reader name doubles as the tooltip, so sighted users see what is announced.
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void ChatStyle::styleDisclosure(QToolButton& button) {
    button.setAutoRaise(true);
    button.setCheckable(true);
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setFocusPolicy(Qt::StrongFocus);
    // The transparent border reserves the space that the focus colour later fills, so focusing
    // does not change the button's size.
    button.setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; background: transparent;"
                                        " border-radius: 4px; padding: 1px 2px; }"
                                        "QToolButton:focus { border-color: %1; }")
                             .arg(Theme::css(accent())));
}

// Read each time a piece is built: pieces built earlier keep the colour they were given.
QColor ChatStyle::accent() { return QGuiApplication::palette().color(QPalette::Highlight); }

QColor ChatStyle::faded(const QColor& color, qreal opacity) {
    QColor result = color;
    // setAlphaF replaces the alpha instead of multiplying it: 0.1 gives alpha 0.1 even for an
    // already half-transparent colour.
    result.setAlphaF(float(opacity));
    return result;
}

}  // namespace tavlen
