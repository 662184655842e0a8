#pragma once

#include "base/PreferenceCoding.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The application's appearance: the desktop's, or always light, or always dark.
enum class AppTheme { system, light, dark };

// In the order the theme picker shows them.
inline constexpr std::array<AppTheme, 3> allAppThemes{AppTheme::system, AppTheme::light, AppTheme::dark};

template <>
struct RawText<AppTheme> {
    // "System", "Light", "Dark".
    static std::string raw(AppTheme theme);
    // Only an exact match, letter case included.
    static std::optional<AppTheme> fromRaw(std::string_view text);
};

}  // namespace tavlen
