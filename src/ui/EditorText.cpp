/*
 * Takes the document's raw text and turns only paragraph and line separators into newlines, so
 * every other character stays as stored.
 */
#include "ui/EditorText.h"

#include <QTextDocument>

namespace tavlen {

QString EditorText::of(const QTextDocument& document) {
    QString text = document.toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

}  // namespace tavlen
