/*
 * Converts AppTheme to and from its stored text.
 */
#include "model/AppTheme.h"

namespace tavlen {

std::string RawText<AppTheme>::raw(AppTheme theme) {
    switch (theme) {
        case AppTheme::system: return "System";
        case AppTheme::light: return "Light";
        case AppTheme::dark: return "Dark";
    }
    // Reached only for a value outside the enumerators, which is written as "Dark".
    return "Dark";
}

std::optional<AppTheme> RawText<AppTheme>::fromRaw(std::string_view text) {
    // Matching goes through raw, so "Dark" reads back while "dark" gives none.
    for (const auto theme : allAppThemes) {
        if (raw(theme) == text) return theme;
    }
    return std::nullopt;
}

}  // namespace tavlen
