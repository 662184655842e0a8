// The real tray item of the built application, under an X server and a session bus of the
// test's own, where a fake panel's StatusNotifierWatcher shows it, or shows it to no panel,
// and the windows that the user sees meanwhile.
#include "base/ChildProcess.h"
#include "support/OutputDrain.h"
#include "support/TempDir.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/PrivateSessionBus.h"
#include "ui/tray/FakeStatusNotifierWatcher.h"
#include "ui/tray/NotificationProbe.h"
#include "ui/tray/XWindows.h"
#include "ui/tray/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>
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

void activate(QDBusConnection& connection, const QString& item, int x = 0, int y = 0) {
    auto call =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    call << x << y;
    connection.send(call);
}

// The application started under the test's X server and session bus, where the test plays
// the desktop's StatusNotifierWatcher.
class TrayItemTest : public ::testing::Test {
protected:
    TrayItemTest() : connection(QDBusConnection::connectToBus(bus.address(), connectionName)), x(display.name()) {
        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    }
    ~TrayItemTest() override {
        watcher.unregister();
        QDBusConnection::disconnectFromBus(connectionName);
    }

    std::unique_ptr<ChildProcess> launch() const {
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
        return ChildProcess::start(options);
    }

    // The application's windows mapped now.
    std::vector<testing::XWindows::Window> appWindows() const {
        std::vector<testing::XWindows::Window> windows;
        for (const auto& window : x.mapped()) {
            if (window.title.startsWith(QStringLiteral("tavlen"))) windows.push_back(window);
        }
        return windows;
    }

    // What the user sees of the application: "window" for an ordinary window, "popup" for
    // the one that hangs from the tray's item, each with its title.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (const auto& window : appWindows()) {
            names.push_back((window.ordinary ? "window " : "popup ") + window.title.toStdString());
        }
        return names;
    }

    std::optional<testing::XWindows::Window> shownPopup() const {
        for (const auto& window : appWindows()) {
            if (!window.ordinary) return window;
        }
        return std::nullopt;
    }

    // Closes the ordinary window as its close button does; false without one.
    bool closeWindow() const {
        for (const auto& window : appWindows()) {
            if (!window.ordinary) continue;
            x.close(window.id);
            return true;
        }
        return false;
    }

    // Waits for the application's end; its exit, or none after the bound.
    static std::optional<ProcessExit> ended(ChildProcess& app) {
        std::optional<ProcessExit> exit;
        testing::eventually(
            [&] {
                if (!exit) exit = app.tryWait();
                return exit.has_value();
            },
            true, generous);
        return exit;
    }

    const QString connectionName = QStringLiteral("tray-item-test");
    testing::PrivateSessionBus bus;
    testing::XvfbDisplay display;
    testing::TempDir home;
    QDBusConnection connection;
    testing::FakeStatusNotifierWatcher watcher;
    testing::XWindows x;
};

const std::vector<std::string> noWindow;
const std::vector<std::string> theWindow{"window tavlen"};

TEST_F(TrayItemTest, RegistersWithThePanelTogglesThePopupAndQuitsFromItsMenu) {
    ASSERT_TRUE(connection.isConnected());
    ASSERT_TRUE(watcher.registerOn(connection));
    testing::NotificationProbe notifications;
    ASSERT_TRUE(notifications.registerOn(connection));
    auto app = launch();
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
    const auto exit = ended(*app);
    ASSERT_TRUE(exit.has_value()) << output.text();
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
    notifications.unregister();
}

TEST_F(TrayItemTest, WhereNoPanelShowsTheItemThePopupIsAWindowWhoseClosingQuits) {
    ASSERT_TRUE(connection.isConnected());
    struct Watcher {
        std::string what;
        bool runs;
        bool host;
        bool refusesItems;
    };
    const std::vector<Watcher> watchers{
        {"no watcher", false, false, false},
        {"a watcher whose panel crashed, or that another program started", true, false, false},
        {"a watcher that refuses the item", true, true, true},
    };
    for (const auto& row : watchers) {
        SCOPED_TRACE(row.what);
        watcher.setHostRegistered(row.host);
        watcher.setRefusesItems(row.refusesItems);
        if (row.runs) {
            ASSERT_TRUE(watcher.registerOn(connection));
        }
        auto app = launch();
        testing::OutputDrain output(*app);
        ASSERT_TRUE(testing::eventually([&] { return shown(); }, theWindow, generous)) << output.text();
        ASSERT_TRUE(closeWindow());
        const auto exit = ended(*app);
        ASSERT_TRUE(exit.has_value()) << output.text();
        EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
        watcher.unregister();
    }
}

TEST_F(TrayItemTest, APanelThatComesTakesThePopupIntoItsTrayAndOneThatGoesGivesItBack) {
    ASSERT_TRUE(connection.isConnected());
    watcher.setHostRegistered(false);
    ASSERT_TRUE(watcher.registerOn(connection));
    auto app = launch();
    testing::OutputDrain output(*app);
    ASSERT_TRUE(testing::eventually([&] { return shown(); }, theWindow, generous)) << output.text();

    // The panel's host registers: the window goes, and a click on the item opens the popup
    // below the point that the panel names.
    watcher.setHostRegistered(true);
    ASSERT_TRUE(testing::eventually([&] { return shown(); }, noWindow, generous)) << output.text();
    ASSERT_FALSE(watcher.registeredItems().isEmpty());
    const QString item = watcher.registeredItems().first();
    const QPoint click(1000, 30);
    activate(connection, item, click.x(), click.y());
    ASSERT_TRUE(testing::eventually([&] { return shownPopup().has_value(); }, true, generous)) << output.text();
    const QRect popup = shownPopup()->geometry;
    EXPECT_LE(popup.left(), click.x());
    EXPECT_GE(popup.right(), click.x());
    EXPECT_GT(popup.top(), click.y());
    EXPECT_LT(popup.top(), click.y() + 20);
    activate(connection, item, click.x(), click.y());
    ASSERT_TRUE(testing::eventually([&] { return shown(); }, noWindow, generous)) << output.text();

    // The panel crashes with its watcher: the window is back, and closing it quits.
    watcher.unregister();
    ASSERT_TRUE(testing::eventually([&] { return shown(); }, theWindow, generous)) << output.text();
    ASSERT_TRUE(closeWindow());
    const auto exit = ended(*app);
    ASSERT_TRUE(exit.has_value()) << output.text();
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
}

}  // namespace
}  // namespace tavlen
