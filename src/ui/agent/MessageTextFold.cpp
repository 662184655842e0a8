/*
 * Decides which message texts fold and cuts them to a grapheme count, marking each cut with "...".
 */
#include "ui/agent/MessageTextFold.h"

#include "base/UnicodeText.h"

namespace tavlen {

bool MessageTextFold::isLong(std::string_view content, std::string_view role) {
    if (role != "assistant") return false;
    // Counting only as far as the limit keeps a huge text cheap.
    return UnicodeText::graphemeCount(UnicodeText::prefixGraphemes(content, longTextLimit + 1)) > longTextLimit;
}

std::string MessageTextFold::shownText(std::string_view content, bool folded) {
    return cut(content, folded ? foldedLength : layoutLimit);
}

// For example, with a limit of 200, a text of 200 graphemes comes back whole, and one of 201 or
// more keeps 200 and gets "...".
std::string MessageTextFold::cut(std::string_view text, std::size_t limit) {
    std::string head = UnicodeText::prefixGraphemes(text, limit + 1);
    if (UnicodeText::graphemeCount(head) <= limit) return head;
    return UnicodeText::prefixGraphemes(head, limit) + "...";
}

}  // namespace tavlen
