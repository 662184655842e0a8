#pragma once

#include <QPlainTextEdit>

namespace tavlen {

// The editor of the focused task's notes. It tells typed changes (`edited`) apart from
// text loaded from the task list, which is no edit.
class NotesEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumEditorHeight = 200;

    explicit NotesEditor(QWidget* parent = nullptr);

    // Shows `notes` without counting it as an edit; the text stays as it is when equal.
    void load(const QString& notes);
    // The notes as shown, every character kept.
    QString typedText() const;

signals:
    void edited();

private:
    bool loading_ = false;
};

}  // namespace tavlen
