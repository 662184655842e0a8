#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace tavlen {

// Our own icons, looked up by the symbol names the views use ("timer",
// "brain.head.profile", ...), drawn in one colour. Each symbol is drawn once per size and
// colour and then taken from a cache; main thread only.
class Symbols {
public:
    static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    static bool exists(const QString& name);
};

}  // namespace tavlen
