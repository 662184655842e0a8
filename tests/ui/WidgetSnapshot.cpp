/*
 * Helpers for UI tests. saveSnapshot polishes and shows a widget, lets pending events run and
 * writes its grab as a PNG under the build folder. visibleTexts collects the texts of labels and
 * buttons visible within a root and orders them by top-left corner in the root's coordinates.
 */
#include "WidgetSnapshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavlen::testing {

QString saveSnapshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(TAVLEN_BINARY_DIR "/ui-snapshots");
    QDir().mkpath(folder);
    widget.ensurePolished();
    if (!widget.isVisible()) widget.show();
    // Lets the layout and paint events from show() run before the grab.
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    // Written whole and renamed into place, so a reader never sees half a picture.
    QSaveFile file(path);
    // When opening or saving fails nothing is committed, so a snapshot already at that path stays;
    // the path is returned either way.
    if (file.open(QIODevice::WriteOnly) && widget.grab().save(&file, "PNG")) file.commit();
    return path;
}

QStringList visibleTexts(QWidget& root) {
    std::vector<std::pair<QPoint, QString>> found;
    for (QWidget* child : root.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&root)) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            text = button->text();
        }
        if (text.isEmpty()) continue;
        found.emplace_back(child->mapTo(&root, QPoint(0, 0)), text);
    }
    // Rows first, e.g. (y 10, x 50) before (y 20, x 0); stable, so widgets at one point keep
    // findChildren's order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
    });
    QStringList texts;
    for (const auto& [at, text] : found) texts << text;
    return texts;
}

}  // namespace tavlen::testing
