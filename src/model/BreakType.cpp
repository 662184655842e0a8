/*
 * Maps each break kind to its file text and back, parsing only the exact words.
 */
#include "model/BreakType.h"

namespace tavlen {

std::string_view toText(BreakType type) {
    switch (type) {
        case BreakType::shortBreak: return "short";
        case BreakType::longBreak: return "long";
    }
    // Reached only by a value outside the two enumerators.
    return "short";
}

std::optional<BreakType> parseBreakType(std::string_view text) {
    if (text == "short") return BreakType::shortBreak;
    if (text == "long") return BreakType::longBreak;
    return std::nullopt;
}

}  // namespace tavlen
