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
    // Whether the two texts are the same characters as the user sees them: canonically
    // equivalent forms (a precomposed letter and its decomposition) are equal. Texts that
    // are not valid UTF-8 are equal only byte for byte.
    static bool canonicallyEqual(std::string_view a, std::string_view b);
    // User-perceived characters: extended grapheme clusters ("e" + combining acute, a
    // family emoji and a flag each count one).
    static std::size_t graphemeCount(std::string_view text);
    // Whether `text` has more than `count` grapheme clusters. Reads no further than the
    // cluster after the count, and nothing of a text of at most `count` bytes, so a limit
    // checked on every answer costs nothing for the short ones.
    static bool hasMoreGraphemesThan(std::string_view text, std::size_t count);
    // The first `count` grapheme clusters; the whole text when it has no more.
    static std::string prefixGraphemes(std::string_view text, std::size_t count);
    // Length in UTF-16 code units.
    static std::size_t utf16Length(std::string_view text);

    enum class Blanks {
        spaces,              // tabs and space separators, not line breaks
        spacesAndNewlines,   // every white-space character
    };
    // `text` without the blanks of that kind at both ends; a view into `text`. An
    // ill-formed sequence counts as no blank.
    static std::string_view trimmed(std::string_view text, Blanks blanks);
};

}  // namespace tavlen
