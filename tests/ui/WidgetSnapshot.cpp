#include "WidgetSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tavlen::testing {

QString saveSnapshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(TAVLEN_BINARY_DIR "/ui-snapshots");
    QDir().mkpath(folder);
    widget.ensurePolished();
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    widget.grab().save(path);
    return path;
}

}  // namespace tavlen::testing
