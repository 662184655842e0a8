#include "ui/tasks/TaskListStyle.h"

#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QString>

namespace tavlen {

void TaskListStyle::styleRows(QWidget& rows) {
    // One sheet for the whole list: a sheet per button costs a style of its own for each.
    rows.setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
}

void TaskListStyle::showSymbol(QAbstractButton& button, const QString& name, const QColor& colour, int size) {
    button.setIcon(QIcon(Symbols::pixmap(name, size, colour, 2.0)));
    button.setIconSize(QSize(size, size));
    button.setCursor(Qt::PointingHandCursor);
}

void TaskListStyle::outlineEditor(QWidget& editor) {
    editor.setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 51);"
                       " border-radius: 8px; padding: 4px; }"));
}

}  // namespace tavlen
