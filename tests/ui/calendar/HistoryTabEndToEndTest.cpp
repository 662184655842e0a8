// The built application under an X server, a session bus and an accessibility bus of the
// test's own, driven the way a screen reader drives it: clock in and out on the Timer
// tab, open the History tab, and find the new session's block on the week.
#include "base/ChildProcess.h"
#include "support/OutputDrain.h"
#include "support/TempDir.h"
#include "ui/WidgetSnapshot.h"
#include "ui/calendar/AccessibilityTree.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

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

// The accessibility bus's address, as the desktop's launcher hands it out.
QString accessibilityBusAddress(QDBusConnection& session) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const auto reply = session.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

TEST(HistoryTabEndToEndTest, ASessionClockedInAndOutStandsOnTheWeek) {
    testing::PrivateSessionBus bus;
    testing::XvfbDisplay display;
    testing::TempDir home;
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    const QString sessionName = QStringLiteral("history-e2e-session");
    const QString a11yName = QStringLiteral("history-e2e-a11y");
    {
        ProcessOptions launcherOptions;
        launcherOptions.executable = "/usr/libexec/at-spi-bus-launcher";
        launcherOptions.arguments = {"--launch-immediately"};
        launcherOptions.environment = environment(bus, display, home);
        launcherOptions.stopGrace = std::chrono::milliseconds(5000);
        auto launcher = ChildProcess::start(launcherOptions);
        testing::OutputDrain launcherOutput(*launcher);

        auto session = QDBusConnection::connectToBus(bus.address(), sessionName);
        ASSERT_TRUE(session.isConnected());
        ASSERT_TRUE(testing::eventually(
            [&] { return session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); }, true,
            generous))
            << launcherOutput.text();
        const QString address = accessibilityBusAddress(session);
        ASSERT_FALSE(address.isEmpty());
        auto a11y = QDBusConnection::connectToBus(address, a11yName);
        ASSERT_TRUE(a11y.isConnected());
        const testing::AccessibilityTree tree(a11y);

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
        ASSERT_TRUE(testing::eventually(
            [&] { return (clockOut = tree.named(QStringLiteral("Clock Out"))).has_value(); }, true, generous))
            << output.text();
        ASSERT_TRUE(tree.activate(*clockOut));
        ASSERT_TRUE(
            testing::eventually([&] { return tree.named(QStringLiteral("Clock In")).has_value(); }, true, generous))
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
        launcher->stopGroup(std::chrono::milliseconds(5000));
    }
    QDBusConnection::disconnectFromBus(a11yName);
    QDBusConnection::disconnectFromBus(sessionName);
}

}  // namespace
}  // namespace tavlen
