// The built application under an X server, a session bus and an accessibility bus of the
// test's own, driven the way a screen reader drives it: clock in and out on the Timer
// tab, open the History tab, and find the new session's block on the week.
#include "base/ChildProcess.h"
#include "support/OutputDrain.h"
#include "support/TempDir.h"
#include "ui/PrivateAccessibilityBus.h"
#include "ui/WidgetSnapshot.h"
#include "ui/calendar/AccessibilityTree.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace tavlen {
namespace {

constexpr int generous = 60000;

std::map<std::string, std::string> environment(const testing::PrivateSessionBus& bus,
                                               const testing::XvfbDisplay& display, const testing::TempDir& home) {
    return {
        {"HOME", home.path().string()},
        {"DISPLAY", display.name().toStdString()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.address().toStdString()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
        {"XDG_RUNTIME_DIR", (home / "runtime").string()},
        {"PATH", "/usr/bin:/bin"},
    };
}

TEST(HistoryTabEndToEndTest, ASessionClockedInAndOutStandsOnTheWeek) {
    testing::PrivateSessionBus bus;
    testing::XvfbDisplay display;
    testing::TempDir home;
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    const testing::PrivateAccessibilityBus a11y(bus, environment(bus, display, home));
    const testing::AccessibilityTree tree(a11y.connection());

    ProcessOptions options;
    options.executable = TAVLEN_EXECUTABLE;
    options.environment = environment(bus, display, home);
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    options.environment["ASAN_OPTIONS"] = "detect_leaks=0";
    options.stopGrace = std::chrono::milliseconds(10000);
    auto app = ChildProcess::start(options);
    testing::OutputDrain output(*app);

    // No panel hosts a tray here, so the popup's content opens as a window.
    std::optional<testing::AccessibleNode> clockIn;
    ASSERT_TRUE(testing::eventually([&] { return (clockIn = tree.named(QStringLiteral("Clock In"))).has_value(); },
                                    true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*clockIn));
    std::optional<testing::AccessibleNode> clockOut;
    ASSERT_TRUE(testing::eventually([&] { return (clockOut = tree.named(QStringLiteral("Clock Out"))).has_value(); },
                                    true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*clockOut));
    ASSERT_TRUE(testing::eventually([&] { return tree.named(QStringLiteral("Clock In")).has_value(); }, true, generous))
        << output.text();

    const auto history = tree.named(QStringLiteral("History"));
    ASSERT_TRUE(history.has_value());
    ASSERT_TRUE(tree.activate(*history));
    // The block of the session, told apart from the Timer tab's texts by its hover text.
    const auto isTheSession = [](const testing::AccessibleNode& node) {
        return node.visible && node.name == QStringLiteral("No Task") &&
               node.description.startsWith(QStringLiteral("No Task (")) &&
               node.description.contains(QStringLiteral("min) [FreeForm]"));
    };
    EXPECT_TRUE(testing::eventually([&] { return tree.find(isTheSession).has_value(); }, true, generous))
        << output.text();

    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
}

}  // namespace
}  // namespace tavlen
