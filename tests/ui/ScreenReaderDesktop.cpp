/*
 * Builds the test desktop and starts the application on it. The constructor relies on member
 * order, since bus_, display_ and home_ are built before the accessibility launcher is given
 * environment(). The tree is then made on the accessibility bus's connection. launch() reuses the
 * same environment, so the application sees the same display, buses and home.
 */
#include "ui/ScreenReaderDesktop.h"

#include <chrono>
#include <filesystem>
#include <utility>

namespace tavlen::testing {

ScreenReaderDesktop::ScreenReaderDesktop() {
    std::filesystem::create_directories(home_ / "runtime");
    // XDG_RUNTIME_DIR must be accessible to its owner only.
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    accessibility_ = std::make_unique<PrivateAccessibilityBus>(bus_, environment());
    tree_ = std::make_unique<AccessibilityTree>(accessibility_->connection());
}

std::map<std::string, std::string> ScreenReaderDesktop::environment() const {
    return {
        {"HOME", home_.path().string()},
        {"DISPLAY", display_.name().toStdString()},
        {"DBUS_SESSION_BUS_ADDRESS", bus_.address().toStdString()},
        {"XDG_DATA_HOME", (home_ / "data").string()},
        {"XDG_CONFIG_HOME", (home_ / "config").string()},
        {"XDG_CACHE_HOME", (home_ / "cache").string()},
        {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
        {"PATH", "/usr/bin:/bin"},
    };
}

std::unique_ptr<ChildProcess> ScreenReaderDesktop::launch(std::vector<std::string> arguments) const {
    ProcessOptions options;
    options.executable = TAVLEN_EXECUTABLE;
    options.arguments = std::move(arguments);
    options.environment = environment();
    // These three turn on the X11 platform for the test display and Qt's Linux accessibility
    // regardless of desktop settings, and turn off leak reporting.
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    options.environment["ASAN_OPTIONS"] = "detect_leaks=0";
    options.stopGrace = std::chrono::milliseconds(10000);
    return ChildProcess::start(options);
}

}  // namespace tavlen::testing
