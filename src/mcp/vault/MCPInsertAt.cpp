/*
 * Inserts content into a note by splitting both into lines and inserting the new lines before a
 * chosen index. It tries a line number first, then a heading, and otherwise appends.
 */
#include "mcp/vault/MCPInsertAt.h"

#include "mcp/vault/MCPNoteLines.h"
#include "protocol/ToolArguments.h"

namespace tavlen {

std::string mcpInsertAt(std::string_view text, std::string_view insertContent, const JSONValue::Object& args) {
    const ToolArguments arguments(args);
    auto lines = MCPNoteLines::split(text);
    const auto inserted = MCPNoteLines::split(insertContent);
    // Whole lines are inserted, so content with line breaks becomes several lines, and join puts
    // the breaks back.
    const auto insertBefore = [&](std::size_t index) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), inserted.begin(), inserted.end());
        return MCPNoteLines::join(lines);
    };

    if (const auto line = arguments.optionalInt("line")) {
        if (*line >= 1 && static_cast<std::uint64_t>(*line) <= lines.size() + 1) {
            return insertBefore(static_cast<std::size_t>(*line - 1));
        }
    }
    if (const auto title = arguments.optionalString("after_heading")) {
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const auto heading = MCPNoteLines::heading(lines[index]);
            // The heading level is ignored: the first heading with exactly this title wins, and
            // the content goes directly below its line.
            if (heading && heading->title == *title) return insertBefore(index + 1);
        }
    }
    // Reached with no usable argument or no matching heading.
    return std::string(text) + "\n" + std::string(insertContent);
}

}  // namespace tavlen
