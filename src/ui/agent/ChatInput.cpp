#include "ui/agent/ChatInput.h"

#include "base/UnicodeText.h"

#include <string>

namespace tavlen {

QString ChatInput::trimmed(const QString& text) {
    const std::string bytes = text.toStdString();
    const auto kept = UnicodeText::trimmed(bytes, UnicodeText::Blanks::spacesAndNewlines);
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

}  // namespace tavlen
