#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlen {

// Text shaping of the server's result texts.
class MCPText {
public:
    // `text` without Unicode white space and line breaks at both ends.
    static std::string trimmed(std::string_view text);
    // `text` when it has at most `count` characters (grapheme clusters), else its first
    // `count` characters followed by "...".
    static std::string shortened(std::string_view text, std::size_t count);
};

}  // namespace tavlen
