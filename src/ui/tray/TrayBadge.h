#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

namespace tavlen {

// The tray item's square picture: a blue badge, which stands out on light and on dark
// panels alike, with the symbol in white and, while clocked in, the minutes of the time
// left below it, as large as the square allows. The seconds are left to the item's label
// and tooltip: five characters in a 22-pixel square would be a third of the size.
// Drawn again only when the symbol or the minutes change, not at every tick.
class TrayBadge {
public:
    // The sizes drawn, in pixels, from a small panel's to a large one's.
    static const QList<int>& sizes();

    // Takes the symbol and the time as the tray shows them ("24:59", or empty while
    // clocked out); true when the picture changed.
    bool update(const QString& symbol, const QString& time);
    // One square image per size, in the order of `sizes()`.
    const QList<QImage>& images() const { return images_; }
    QIcon icon() const;

    // The picture of `symbol` with `minutes` ("24", "+1", or empty) in a square of `size`.
    static QImage draw(const QString& symbol, const QString& minutes, int size);

private:
    QString symbol_;
    QString minutes_;
    QList<QImage> images_;
};

}  // namespace tavlen
