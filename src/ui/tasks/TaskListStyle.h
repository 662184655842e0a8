#pragma once

class QAbstractButton;
class QColor;
class QString;
class QWidget;

namespace tavlen {

// The looks the task list's views share beyond the application's theme.
class TaskListStyle {
public:
    // Gives the widget that holds the rows the one style sheet of the list: its tool
    // buttons are borderless symbols without a menu arrow.
    static void styleRows(QWidget& rows);
    // Shows the symbol `name` on a button of the rows, with the hand cursor.
    static void showSymbol(QAbstractButton& button, const QString& name, const QColor& colour, int size = 16);
    // Gives a text editor the thin rounded outline of the dialogs.
    static void outlineEditor(QWidget& editor);
};

}  // namespace tavlen
