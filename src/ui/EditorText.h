#pragma once

#include <QString>

class QTextDocument;

namespace tavlen {

// The text of an editor as the user typed it. QTextDocument::toPlainText turns
// non-breaking spaces into spaces; here only the document's own separators become
// line breaks, so that a stamped memo or a saved note keeps every character.
class EditorText {
public:
    static QString of(const QTextDocument& document);
};

}  // namespace tavlen
