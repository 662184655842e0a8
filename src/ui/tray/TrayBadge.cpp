#include "ui/tray/TrayBadge.h"

#include "ui/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace tavlen {
namespace {
// About 4.6:1 against white and against black, and for the white marks on it: the badge
// reads on any panel, and its marks on the badge.
const QColor trayBadgeColor(0x0A, 0x74, 0xE0);
const QColor trayMarkColor(Qt::white);

// The minutes part of "24:59" or "+1:15".
QString minutesOf(const QString& time) { return time.section(QLatin1Char(':'), 0, 0); }

// `text` as tall as `box` and centred in it; squeezed a little sideways when wider than
// the box, and only then made smaller.
void drawFitted(QPainter& painter, const QString& text, const QRectF& box) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(100);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) return;
    const qreal scale = box.height() / bounds.height();
    const qreal squeeze = std::max(0.75, std::min(1.0, box.width() / (bounds.width() * scale)));
    const qreal shrink = std::min(1.0, box.width() / (bounds.width() * scale * squeeze));
    QTransform fit;
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale * squeeze * shrink, scale * shrink);
    fit.translate(-bounds.center().x(), -bounds.center().y());
    painter.fillPath(fit.map(path), trayMarkColor);
}

// The symbol in a square of `side` pixels, centred across, `top` pixels from the top.
void drawSymbol(QPainter& painter, const QString& symbol, int side, int top, int size) {
    painter.drawPixmap((size - side) / 2, top, Symbols::pixmap(symbol, side, trayMarkColor));
}
}  // namespace

const QList<int>& TrayBadge::sizes() {
    static const QList<int> drawn{16, 22, 24, 32, 48, 64};
    return drawn;
}

bool TrayBadge::update(const QString& symbol, const QString& time) {
    const QString minutes = minutesOf(time);
    if (!images_.isEmpty() && symbol == symbol_ && minutes == minutes_) return false;
    symbol_ = symbol;
    minutes_ = minutes;
    images_.clear();
    for (const int size : sizes()) images_.append(draw(symbol_, minutes_, size));
    return true;
}

QIcon TrayBadge::icon() const {
    QIcon icon;
    for (const auto& image : images_) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QImage TrayBadge::draw(const QString& symbol, const QString& minutes, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trayBadgeColor);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
    // Whole pixels keep the small sizes sharp.
    if (minutes.isEmpty()) {
        const int side = qRound(size * 0.74);
        drawSymbol(painter, symbol, side, (size - side) / 2, size);
    } else {
        // The minutes begin where the symbol's square ends (its mark is inset within it):
        // whole rows to the bottom margin, about half the height at every size.
        const int symbolTop = qRound(size * 0.06);
        const int symbolSide = qRound(size * 0.40);
        drawSymbol(painter, symbol, symbolSide, symbolTop, size);
        const int top = symbolTop + symbolSide;
        drawFitted(painter, minutes, QRectF(size * 0.06, top, size * 0.88, qRound(size * 0.94) - top));
    }
    return image;
}

}  // namespace tavlen
