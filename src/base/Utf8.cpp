#include "base/Utf8.h"

#include <unicode/utf8.h>

namespace tavlen {

bool Utf8::isValid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    // ASCII, the bulk of most text, needs no decoding.
    std::size_t ascii = 0;
    while (ascii < length && bytes[ascii] < 0x80) ++ascii;
    for (std::size_t i = ascii; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string Utf8::makeValid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::string out;
    out.reserve(length);
    // Runs of valid code points are copied whole: answers pass through here, nearly always valid.
    std::size_t validFrom = 0;
    for (std::size_t i = 0; i < length;) {
        const std::size_t start = i;
        UChar32 c;
        // Advances past one code point, or past one maximal ill-formed subpart.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out.append(text.data() + validFrom, start - validFrom);
            out += "\xEF\xBF\xBD";
            validFrom = i;
        }
    }
    out.append(text.data() + validFrom, length - validFrom);
    return out;
}

}  // namespace tavlen
