#pragma once

#include <QString>

namespace tavlen {

// Typed text of the chat trimmed by the assistant's own rule, so that the view never
// clears or sends a text the assistant would refuse.
class ChatInput {
public:
    // `text` without white space and line breaks at both ends.
    static QString trimmed(const QString& text);
    static bool isBlank(const QString& text) { return trimmed(text).isEmpty(); }
};

}  // namespace tavlen
