/*
 * A plain-text notes editor that emits edited only for changes that did not come through load:
 * load sets loading_ around setPlainText, and the textChanged handler stays silent while it is
 * set.
 */
#include "ui/app/NotesEditor.h"

#include "ui/EditorText.h"
#include "ui/Theme.h"

namespace tavlen {

NotesEditor::NotesEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(Theme::font(Theme::TextStyle::body, true));
    setMinimumHeight(minimumEditorHeight);
    setAccessibleName(QStringLiteral("Notes"));
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: palette(alternate-base); color: palette(text);"
                                 " border: none; border-radius: 8px; padding: 4px; }"));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) emit edited();
    });
}

void NotesEditor::load(const QString& notes) {
    // Equal text is left in place, so the cursor and undo history stay and nothing is emitted.
    if (typedText() == notes) return;
    loading_ = true;
    setPlainText(notes);
    loading_ = false;
}

QString NotesEditor::typedText() const { return EditorText::of(*document()); }

}  // namespace tavlen
