/*
 * Cuts by grapheme count, and adds the mark only when something was actually cut.
 */
#include "vault/ContentCut.h"

#include "base/UnicodeText.h"

namespace tavlen {

std::string ContentCut::applied(std::string text) const {
    if (!UnicodeText::hasMoreGraphemesThan(text, characters)) return text;
    return UnicodeText::prefixGraphemes(text, characters) + mark;
}

}  // namespace tavlen
