#pragma once

#include <string>
#include <string_view>

namespace tavlen {

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
class Utf8 {
public:
    static bool isValid(std::string_view text);
    // `text` with each maximal ill-formed subpart replaced by U+FFFD (the rule of ICU
    // and the WHATWG encoding standard); valid text comes back unchanged.
    static std::string makeValid(std::string_view text);
};

}  // namespace tavlen
