/*
 * Scans the notes line by line, trimming only to test blankness; the returned line is never
 * trimmed.
 */
#include "model/NotesPreview.h"

#include "base/UnicodeText.h"

namespace tavlen {
namespace {
bool isBlank(std::string_view text) {
    return UnicodeText::trimmed(text, UnicodeText::Blanks::spacesAndNewlines).empty();
}
}  // namespace

std::string NotesPreview::of(std::string_view notes) {
    std::string_view rest = notes;
    while (!rest.empty()) {
        const auto end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        // For "\r\n" this leaves "\n" at the start of rest, which reads as an empty blank line on
        // the next pass.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (isBlank(line)) continue;
        return isBlank(rest) ? std::string(line) : std::string(line) + "…";
    }
    return {};
}

}  // namespace tavlen
