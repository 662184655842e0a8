/*
 * Renders a calendar error for the log, escaping the message one character at a time so that
 * control characters, quotes and backslashes show as escapes and the whole failure prints on one
 * line.
 */
#include "features/calendar/CalendarError.h"

#include <cstdio>

namespace tavlen {

std::string CalendarError::debugText() const {
    std::string text = "CalendarError(message: \"";
    for (const char c : message) {
        switch (c) {
            case '\0':
                text += "\\0";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '"':
                text += "\\\"";
                break;
            case '\'':
                text += "\\'";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char escaped[12];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    text += escaped;
                } else {
                    text += c;
                }
        }
    }
    return text + "\")";
}

}  // namespace tavlen
