#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlen {

// Unicode-aware text operations on UTF-8. Ill-formed input is first made valid (each
// ill-formed subpart becomes U+FFFD), so the results are always valid UTF-8.
class UnicodeText {
public:
    // Canonical composition (NFC).
    static std::string nfc(std::string_view text);
    // User-perceived characters: extended grapheme clusters ("e" + combining acute, a
    // family emoji and a flag each count one).
    static std::size_t graphemeCount(std::string_view text);
    // The first `count` grapheme clusters; the whole text when it has no more.
    static std::string prefixGraphemes(std::string_view text, std::size_t count);
    // Length in UTF-16 code units.
    static std::size_t utf16Length(std::string_view text);
};

}  // namespace tavlen
