#include "base/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace tavlen {
namespace {

// Where the run of ASCII bytes from `at` ends. ASCII, the bulk of most text, needs no
// decoding: it is passed eight bytes at a time.
std::size_t asciiRunEnd(const std::uint8_t* bytes, std::size_t at, std::size_t length) {
    for (; length - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (at < length && bytes[at] < 0x80) ++at;
    return at;
}

}  // namespace

bool Utf8::isValid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    for (std::size_t i = asciiRunEnd(bytes, 0, length); i < length; i = asciiRunEnd(bytes, i, length)) {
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
    for (std::size_t i = asciiRunEnd(bytes, 0, length); i < length; i = asciiRunEnd(bytes, i, length)) {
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
