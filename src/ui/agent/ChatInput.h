#pragma once

#include <QString>

namespace tavlen {

// The one trimming rule of typed text in the chat, the same one the assistant applies
// to what it is sent, so that the view never clears a text the assistant would refuse.
class ChatInput {
public:
    // `text` without white space and line breaks at both ends.
    static QString trimmed(const QString& text);
    static bool isBlank(const QString& text) { return trimmed(text).isEmpty(); }
};

}  // namespace tavlen
