#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlen {

// The find and replace of the note editor.
class MCPFindReplace {
public:
    struct Result {
        std::string text;
        std::size_t replacements = 0;
        // The result would be longer than `limit` bytes: it is not built, `text` is empty.
        bool exceedsLimit = false;
    };

    // Every non-overlapping occurrence of `find` (not empty), left to right, case-sensitive.
    static Result plain(std::string_view text, std::string_view find, std::string_view replacement, std::size_t limit);
    // Every match of the ICU expression `pattern` (no options: "^" and "$" anchor at the ends
    // of the whole text, "." stops at line breaks), replaced by the template `replacement`
    // ("$1" a group, "\$" a literal). An expression or template that ICU refuses, or a
    // match that runs too long, leaves the text unchanged with no replacements.
    static Result regex(std::string_view text, std::string_view pattern, std::string_view replacement,
                        std::size_t limit);
};

}  // namespace tavlen
