/*
 * Splits note text into lines, joins lines back, and recognises heading lines. Headings are found
 * by trimming tabs and Unicode space separators, walking UTF-8 code points with ICU.
 */
#include "mcp/MCPNoteLines.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace tavlen {
namespace {

// Tab is listed on its own because it is a control character, not a space separator; newlines do
// not count as blank here.
bool isBlank(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// Steps in from each end one code point at a time and stops at the first non-blank one. The back
// loop never passes start, so an all-blank line gives an empty view, and an ill-formed sequence
// yields a negative code point, which stops trimming.
std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isBlank(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!isBlank(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

// Splits only on '\n', so a preceding '\r' stays in the line. A trailing newline adds a final
// empty line, and empty text yields one empty line, so join(split(t)) returns t.
std::vector<std::string> MCPNoteLines::split(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const auto newline = text.find('\n');
        lines.emplace_back(text.substr(0, newline));
        if (newline == std::string_view::npos) return lines;
        text.remove_prefix(newline + 1);
    }
}

std::string MCPNoteLines::join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) text += '\n';
        text += lines[index];
    }
    return text;
}

// The level is the number of leading '#': "  ## Plan " gives level 2 and title "Plan", and "###"
// gives level 3 with an empty title, because npos is clamped to the size. No space is required, so
// "#tag" is level 1.
std::optional<MCPNoteLines::Heading> MCPNoteLines::heading(std::string_view line) {
    const auto form = trimmed(line);
    if (!form.starts_with('#')) return std::nullopt;
    const auto level = std::min(form.find_first_not_of('#'), form.size());
    return Heading{level, std::string(trimmed(form.substr(level)))};
}

}  // namespace tavlen
