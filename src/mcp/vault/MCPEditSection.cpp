/*
 * Replaces one section's body in a note. It splits the note into lines, finds the heading, finds
 * where the section ends, and joins the kept head, the new lines and the tail back together.
 */
#include "mcp/vault/MCPEditSection.h"

#include "mcp/vault/MCPNoteLines.h"

namespace tavlen {

std::string mcpEditSection(std::string_view text, std::string_view sectionName, std::string_view newContent) {
    const auto lines = MCPNoteLines::split(text);
    std::size_t start = 0;
    std::size_t level = 0;
    for (; start < lines.size(); ++start) {
        const auto heading = MCPNoteLines::heading(lines[start]);
        // Headings of seven or more "#" are passed over, because MCPNoteLines does not cap the
        // level.
        if (heading && heading->level <= 6 && heading->title == sectionName) {
            level = heading->level;
            break;
        }
    }
    if (start == lines.size()) {
        // The original text is kept exactly as it is, whatever it ended with, and the new section
        // follows a blank line and ends with a newline.
        return std::string(text) + "\n\n## " + std::string(sectionName) + "\n\n" + std::string(newContent) + "\n";
    }
    std::size_t end = start + 1;
    for (; end < lines.size(); ++end) {
        const auto heading = MCPNoteLines::heading(lines[end]);
        // A deeper heading, such as ### under ##, stays inside the section and is replaced along
        // with it.
        if (heading && heading->level <= level) break;
    }
    // The kept head runs through the heading line itself, hence start + 1.
    std::vector<std::string> edited(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start) + 1);
    for (auto& line : MCPNoteLines::split(newContent)) edited.push_back(std::move(line));
    edited.insert(edited.end(), lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end());
    return MCPNoteLines::join(edited);
}

}  // namespace tavlen
