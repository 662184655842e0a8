#pragma once

#include "ui/Theme.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace tavlen {

// A label in one of the theme's text styles. Without a valid colour, its text takes the
// theme's and follows it.
QLabel* styledLabel(const QString& text, Theme::TextStyle style, const QColor& color, bool bold = false);

}  // namespace tavlen
