/*
 * Splits and joins note text on "\n" and recognizes heading lines. split and join are inverses, so
 * the editing tools can change some lines and leave the rest byte for byte.
 */
#include "mcp/vault/MCPNoteLines.h"

#include "base/UnicodeText.h"


#include <algorithm>
#include <cstdint>

namespace tavlen {
namespace {

std::string_view trimmed(std::string_view text) { return UnicodeText::trimmed(text, UnicodeText::Blanks::spaces); }

}  // namespace

std::vector<std::string> MCPNoteLines::split(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const auto newline = text.find('\n');
        // The text "a\n" gives "a" and "", so the final newline survives join, and empty text
        // gives one empty line.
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

std::optional<MCPNoteLines::Heading> MCPNoteLines::heading(std::string_view line) {
    const auto form = trimmed(line);
    if (!form.starts_with('#')) return std::nullopt;
    // find_first_not_of gives npos for a line made only of "#", and min caps it at the size, so
    // "###" is level 3 with an empty title.
    const auto level = std::min(form.find_first_not_of('#'), form.size());
    // No space is required after the "#" characters: "#tag" is a level-1 heading titled "tag".
    return Heading{level, std::string(trimmed(form.substr(level)))};
}

}  // namespace tavlen
