/*
 * Even indices get "あ" and odd ones get the decomposed "é", so count 3 gives あ, é, あ.
 */
#include "support/TestText.h"

namespace tavlen::testing {

std::string characters(std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += index % 2 ? "e\xCC\x81" : "あ";
    return text;
}

}  // namespace tavlen::testing
