#include "ui/DesktopDisplay.h"

#include <cstdlib>
#include <string_view>

namespace tavlen {
namespace {

bool isSet(const DesktopDisplay::Environment& environment, const char* name) {
    const auto value = environment(name);
    return value && !value->empty();
}

// The platforms that talk to a display server; any other one the user chose is trusted
// to manage without (offscreen, minimal, vnc, eglfs, linuxfb, ...).
bool needsDisplayServer(std::string_view platform) {
    const auto name = platform.substr(0, platform.find(':'));  // options follow a colon
    return name == "xcb" || name.starts_with("wayland");
}

// The platform choice as the toolkit makes it: the last "-platform" (or "--platform")
// argument, else QT_QPA_PLATFORM; empty for its default.
std::string chosenPlatform(const std::vector<std::string>& arguments, const DesktopDisplay::Environment& environment) {
    std::string platform = environment("QT_QPA_PLATFORM").value_or("");
    for (std::size_t index = 1; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "-platform" || arguments[index] == "--platform") platform = arguments[index + 1];
    }
    return platform;
}

}  // namespace

bool DesktopDisplay::available(const std::vector<std::string>& arguments, const Environment& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) return true;
    const auto platform = chosenPlatform(arguments, environment);
    // A list is tried in order: one platform that needs no display is enough.
    std::string_view rest = platform;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const auto entry = rest.substr(0, end);
        if (!entry.empty() && !needsDisplayServer(entry)) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

bool DesktopDisplay::available(const std::vector<std::string>& arguments) {
    return available(arguments, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace tavlen
