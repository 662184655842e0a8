#pragma once

#include "ui/Theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QPixmap;
class QToolButton;

namespace tavlen {

// The small pieces the chat rows are made of, drawn the same way everywhere in the chat.
class ChatStyle {
public:
    // A plain-text label; without a valid colour it takes the theme's text colour.
    static QLabel* label(const QString& text, Theme::TextStyle style, const QColor& color = QColor());
    // A symbol as a picture; screen readers skip it.
    static QLabel* symbol(const char* name, int size, const QColor& color);
    static QLabel* symbol(const QPixmap& picture, int size);
    // The picture of a symbol, for drawing it many times.
    static QPixmap symbolPixmap(const char* name, int size, const QColor& color);
    // A borderless button showing a symbol, named for screen readers and reachable by Tab.
    static QToolButton* symbolButton(const char* name, const QString& accessibleName, const QColor& color,
                                     int size = 16);
    // A flat toggle with a text and a marker, as the folding groups of the chat have.
    static void styleDisclosure(QToolButton& button);
    static QColor accent();
    // `color` at `opacity`, for fills behind text.
    static QColor faded(const QColor& color, qreal opacity);
};

}  // namespace tavlen
