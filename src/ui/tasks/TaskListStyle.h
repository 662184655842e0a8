#pragma once

class QAbstractButton;
class QColor;
class QString;
class QWidget;

namespace tavlen {

// The looks the task list's views share beyond the application's theme.
class TaskListStyle {
public:
    // A borderless icon button; `name` is the symbol it shows.
    static void makePlain(QAbstractButton& button, const QString& name, const QColor& colour, int size = 16);
    // Gives a text editor the thin rounded outline of the dialogs.
    static void outlineEditor(QWidget& editor);
};

}  // namespace tavlen
