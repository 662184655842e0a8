// The built application quits the ways a user quits it while a peer holds a question
// unanswered: under an X server, a session bus and an accessibility bus of the test's own,
// with a scripted MCP server, or a notification service, that takes the question and never
// answers.
#include "base/ChildProcess.h"
#include "support/OutputDrain.h"
#include "support/ProcessEnds.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"
#include "ui/notifications/DesktopNotifications.h"
#include "ui/notifications/FakeNotificationServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace tavlen {
namespace {

using nlohmann::json;
using testing::generous;
using SteadyClock = std::chrono::steady_clock;

// From the quit to the end of the process. The application stops every effect, ends the
// server (which goes at its SIGTERM) and writes its files: a few hundred milliseconds
// under the sanitizers, but seconds on a loaded two-core machine, so the bound is not
// the two seconds the application promises its users. What it catches is a quit that
// waits on the peer: the pending request would hold it for minutes. The time is taken
// from the quit itself, so a slow start or a slow screen reader costs none of it.
constexpr auto quitBound = std::chrono::seconds(20);

std::string firstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(QuitEndToEndTest, QuittingWhileTheMCPServerHoldsAQuestionEndsTheApplicationAndTheServerAtOnce) {
    using Quit = std::function<bool(const testing::AccessibilityTree&, ChildProcess&, SteadyClock::time_point&)>;
    const struct {
        const char* name;
        Quit quit;
    } cases[] = {
        {"the Settings' Quit button",
         [](const testing::AccessibilityTree& tree, ChildProcess&, SteadyClock::time_point& quitAt) {
             const auto settings = tree.named(QStringLiteral("Settings"));
             if (!settings || !tree.activate(*settings)) return false;
             std::optional<testing::AccessibleNode> quit;
             if (!testing::eventually([&] { return (quit = tree.named(QStringLiteral("Quit tavlen"))).has_value(); },
                                      true, generous))
                 return false;
             quitAt = SteadyClock::now();
             return tree.activate(*quit);
         }},
        {"SIGTERM, as at a logout",
         [](const testing::AccessibilityTree&, ChildProcess& app, SteadyClock::time_point& quitAt) {
             quitAt = SteadyClock::now();
             return ::kill(app.pid(), SIGTERM) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ScreenReaderDesktop desktop;
        const auto& tree = desktop.tree();
        const auto& home = desktop.home();
        // The server greets, reads the question, says who it is and then only reads on.
        const std::string script = "pid " + (home / "server").string() + "\n" +
                                   "grandchild " + (home / "grandchild").string() + "\n" +
                                   "expect initialize\n"
                                   R"(send {"jsonrpc":"2.0","id":<id:initialize>,"result":{"protocolVersion":"2024-11-05","capabilities":{},"serverInfo":{"name":"fake","version":"1"}}}\n)"
                                   "\n"
                                   "expect notifications/initialized\n"
                                   "expect sampling/createMessage\n"
                                   "pid " + (home / "asked").string() + "\n";
        home.write("server-script", script);
        std::filesystem::create_directories(home / "config/tavlen");
        home.write("config/tavlen/preferences.json",
                   json{{"ai_backend", "mcp"},
                        {"mcp_server_command", TAVLEN_MCP_FAKE_SERVER},
                        {"mcp_server_args", "@" + (home / "server-script").string()}}
                       .dump());
        auto app = desktop.launch();
        testing::OutputDrain output(*app);

        std::optional<testing::AccessibleNode> aiTab;
        ASSERT_TRUE(
            testing::eventually([&] { return (aiTab = tree.named(QStringLiteral("AI"))).has_value(); }, true, generous))
            << output.text();
        ASSERT_TRUE(tree.activate(*aiTab));
        std::optional<testing::AccessibleNode> field;
        ASSERT_TRUE(testing::eventually(
            [&] { return (field = tree.named(QStringLiteral("メッセージを入力..."))).has_value(); }, true, generous))
            << output.text();
        ASSERT_TRUE(tree.setText(*field, QStringLiteral("今日の予定は？")));
        const auto send = tree.named(QStringLiteral("Send"));
        ASSERT_TRUE(send.has_value());
        ASSERT_TRUE(tree.activate(*send));
        ASSERT_TRUE(testing::eventually([&] { return !firstLine(home / "asked").empty(); }, true, generous))
            << output.text();
        const pid_t server = std::stoi(firstLine(home / "server"));
        const pid_t grandchild = std::stoi(firstLine(home / "grandchild"));

        SteadyClock::time_point quitAt;
        ASSERT_TRUE(c.quit(tree, *app, quitAt)) << output.text();
        const auto exit = app->waitFor(std::chrono::milliseconds(generous));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - quitAt);
        ASSERT_TRUE(exit.has_value()) << "still running " << generous << " ms after the quit\n" << output.text();
        EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
        EXPECT_LT(took, quitBound) << "the process ended " << took.count() << " ms after the quit";
        EXPECT_TRUE(testing::processEnds(server));
        EXPECT_TRUE(testing::processEnds(grandchild));
    }
}

// The popup that appears at the start asks the notification service whether notices may
// be posted, and the service never answers. Its call would time out after
// DesktopNotifications::callTimeoutMs; a quit that waited for it would end no sooner than
// that after the question was asked. So the bound here is that limit, taken from the
// moment the service holds the question: a loaded machine's slow quit is far below it.
TEST(QuitEndToEndTest, QuittingWhileTheNotificationServiceHoldsTheStartsQuestionEndsBeforeTheCallCouldTimeOut) {
    const testing::ScreenReaderDesktop desktop;
    const auto connectionName = QStringLiteral("hung-notification-service");
    {
        auto connection = QDBusConnection::connectToBus(desktop.sessionBusAddress(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        testing::FakeNotificationServer service;
        service.hang();
        ASSERT_TRUE(service.registerOn(connection));

        auto app = desktop.launch();
        testing::OutputDrain output(*app);
        ASSERT_TRUE(testing::eventually([&] { return service.unanswered().size(); }, 1, generous)) << output.text();
        const auto heldSince = SteadyClock::now();
        EXPECT_EQ(service.unanswered().constFirst(), QStringLiteral("GetCapabilities"));
        ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
        const auto exit = app->waitFor(std::chrono::milliseconds(generous));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - heldSince);
        ASSERT_TRUE(exit.has_value()) << "still running " << generous << " ms after the quit\n" << output.text();
        EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output.text();
        EXPECT_LT(took, std::chrono::milliseconds(DesktopNotifications::callTimeoutMs))
            << "the process ended " << took.count() << " ms after the service took the question";
        service.unregister();
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

}  // namespace
}  // namespace tavlen
