// The real tray item of the built application, under an X server and a session bus of the
// test's own, where a fake panel host is the StatusNotifierWatcher.
#include "base/ChildProcess.h"
#include "support/OutputDrain.h"
#include "support/TempDir.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/FakeStatusNotifierWatcher.h"
#include "ui/tray/NotificationProbe.h"
#include "ui/tray/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using testing::generous;

struct MenuEntry {
    int id = 0;
    QString label;
};

// The entries of a menu layout, a (ia{sv}av) of an entry and its children, depth first.
void collectEntries(const QDBusArgument& layout, std::vector<MenuEntry>& entries) {
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    entries.push_back({id, properties.value(QStringLiteral("label")).toString()});
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        collectEntries(child.variant().value<QDBusArgument>(), entries);
    }
    layout.endArray();
    layout.endStructure();
}

// Clicks the entry labelled `label` of the item's menu, as a panel does; false without one.
bool clickMenuEntry(QDBusConnection& connection, const QString& item, const QString& label) {
    auto get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const auto menuReply = connection.call(get, QDBus::Block, 30000);
    if (menuReply.type() != QDBusMessage::ReplyMessage || menuReply.arguments().isEmpty()) return false;
    const auto menuPath =
        menuReply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

    auto getLayout = QDBusMessage::createMethodCall(item, menuPath, menuInterface, QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const auto layoutReply = connection.call(getLayout, QDBus::Block, 30000);
    if (layoutReply.type() != QDBusMessage::ReplyMessage || layoutReply.arguments().size() != 2) return false;
    std::vector<MenuEntry> entries;
    collectEntries(layoutReply.arguments().at(1).value<QDBusArgument>(), entries);
    for (const auto& entry : entries) {
        if (entry.label != label) continue;
        auto click = QDBusMessage::createMethodCall(item, menuPath, menuInterface, QStringLiteral("Event"));
        click << entry.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return connection.send(click);
    }
    return false;
}

void activate(QDBusConnection& connection, const QString& item) {
    auto call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    call << 0 << 0;
    connection.send(call);
}

TEST(TrayItemTest, RegistersWithThePanelTogglesThePopupAndQuitsFromItsMenu) {
    testing::PrivateSessionBus bus;
    testing::XvfbDisplay display;
    testing::TempDir home;
    const QString connectionName = QStringLiteral("tray-item-test");
    {
        auto connection = QDBusConnection::connectToBus(bus.address(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        testing::FakeStatusNotifierWatcher watcher;
        ASSERT_TRUE(watcher.registerOn(connection));
        testing::NotificationProbe notifications;
        ASSERT_TRUE(notifications.registerOn(connection));

        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        ProcessOptions options;
        options.executable = TAVLEN_EXECUTABLE;
        options.environment = {
            {"DISPLAY", display.name().toStdString()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"DBUS_SESSION_BUS_ADDRESS", bus.address().toStdString()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_RUNTIME_DIR", (home / "runtime").string()},
            {"NO_AT_BRIDGE", "1"},
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
        options.stopGrace = std::chrono::milliseconds(5000);
        auto app = ChildProcess::start(options);
        testing::OutputDrain output(*app);

        ASSERT_TRUE(testing::eventually([&] { return !watcher.registeredItems().isEmpty(); }, true, generous));
        const QString item = watcher.registeredItems().first();
        // Nothing is asked of the desktop before the popup appears.
        EXPECT_EQ(notifications.capabilityRequests(), 0);

        // Each appearance of the popup asks for permission to post once: shown, hidden, shown.
        activate(connection, item);
        ASSERT_TRUE(testing::eventually([&] { return notifications.capabilityRequests(); }, 1, generous));
        activate(connection, item);
        activate(connection, item);
        ASSERT_TRUE(testing::eventually([&] { return notifications.capabilityRequests(); }, 2, generous));
        EXPECT_FALSE(app->tryWait().has_value()) << output.text();

        // Quitting through the item's menu ends the application normally.
        ASSERT_TRUE(clickMenuEntry(connection, item, QStringLiteral("Quit")));
        std::optional<ProcessExit> exit;
        ASSERT_TRUE(testing::eventually(
            [&] {
                if (!exit) exit = app->tryWait();
                return exit.has_value();
            },
            true, generous))
            << output.text();
        EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
        watcher.unregister();
        notifications.unregister();
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

}  // namespace
}  // namespace tavlen
