#pragma once

#include <cstddef>
#include <string>

namespace tavlen {

// How a long text is shortened in a listing: its first `characters` characters (grapheme
// clusters) followed by `mark`, which each side words in its own language.
struct ContentCut {
    std::size_t characters = 0;
    std::string mark;

    // `text` itself when it has at most `characters` characters.
    std::string applied(std::string text) const;
};

}  // namespace tavlen
