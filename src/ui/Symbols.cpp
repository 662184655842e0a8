#include "ui/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace tavlen {
namespace {
QString resourcePath(const QString& name) { return QStringLiteral(":/icons/%1.svg").arg(name); }
}  // namespace

bool Symbols::exists(const QString& name) { return QFile::exists(resourcePath(name)); }

QPixmap Symbols::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    const int pixels = qRound(size * devicePixelRatio);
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
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

}  // namespace tavlen
