#include "ui/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace tavlen {
namespace {
QString resourcePath(const QString& name) { return QStringLiteral(":/icons/%1.svg").arg(name); }

QPixmap render(const QString& name, int pixels, const QColor& color) {
    QPixmap image(pixels, pixels);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The icons are drawn in black; keep their shape and paint it in `color`.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return image;
}
}  // namespace

bool Symbols::exists(const QString& name) { return QFile::exists(resourcePath(name)); }

QPixmap Symbols::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    // Parsing and drawing the SVG costs far more than a lookup, and a list repeats a few
    // symbols in a few colours over and over.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(size)
                            .arg(devicePixelRatio)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap image;
    if (!QPixmapCache::find(key, &image)) {
        image = render(name, qRound(size * devicePixelRatio), color);
        image.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, image);
    }
    return image;
}

}  // namespace tavlen
