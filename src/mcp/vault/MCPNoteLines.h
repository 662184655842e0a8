#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The lines of a note as the note tools edit them: the pieces between "\n" characters, so
// splitting and joining give back the same text (a carriage return stays in its line).
class MCPNoteLines {
public:
    // A line whose trimmed form begins with "#".
    struct Heading {
        std::size_t level;  // the "#" characters at its start; not capped at 6
        std::string title;  // the rest, trimmed
    };

    static std::vector<std::string> split(std::string_view text);
    static std::string join(const std::vector<std::string>& lines);

    // The heading a line makes; none for other lines. Trimming takes spaces and tabs
    // (every space separator), never a carriage return.
    static std::optional<Heading> heading(std::string_view line);
};

}  // namespace tavlen
