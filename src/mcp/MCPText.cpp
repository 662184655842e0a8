/*
 * Text helpers for MCP replies: trimming Unicode white space at both ends, and cutting text to a
 * number of graphemes with an ellipsis. Both pass the input through Utf8::makeValid first and work
 * on that result.
 */
#include "mcp/MCPText.h"

#include "base/UnicodeText.h"
#include "base/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavlen {

// Unlike note-line trimming, this uses u_isUWhiteSpace, which includes line breaks, so leading and
// trailing newlines are removed too.
std::string MCPText::trimmed(std::string_view text) {
    const std::string valid = Utf8::makeValid(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(valid.data());
    const auto length = static_cast<std::int32_t>(valid.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!u_isUWhiteSpace(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return valid.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Compares byte sizes, so when the prefix is the whole text it comes back unchanged without "...".
// With count 0 and non-empty text, the result is just "...".
std::string MCPText::shortened(std::string_view text, std::size_t count) {
    // Only the first `count` characters are looked at, however long the text.
    std::string valid = Utf8::makeValid(text);
    std::string head = UnicodeText::prefixGraphemes(valid, count);
    if (head.size() == valid.size()) return valid;
    return head + "...";
}

}  // namespace tavlen
