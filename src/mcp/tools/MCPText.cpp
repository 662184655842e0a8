#include "mcp/tools/MCPText.h"

#include "base/UnicodeText.h"
#include "base/Utf8.h"


namespace tavlen {

std::string MCPText::trimmed(std::string_view text) {
    return std::string(UnicodeText::trimmed(Utf8::makeValid(text), UnicodeText::Blanks::spacesAndNewlines));
}

std::string MCPText::shortened(std::string_view text, std::size_t count) {
    // Only the first `count` characters are looked at, however long the text.
    std::string valid = Utf8::makeValid(text);
    std::string head = UnicodeText::prefixGraphemes(valid, count);
    if (head.size() == valid.size()) return valid;
    return head + "...";
}

}  // namespace tavlen
