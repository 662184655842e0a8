#include "ui/notifications/DesktopNotifications.h"

#include "ui/notifications/FakeNotificationServer.h"
#include "ui/notifications/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

using testing::FakeNotificationServer;
using testing::PrivateSessionBus;

// Runs `work` on a plain thread, as effects do, while this thread serves the fake
// service's D-Bus calls.
template <class Work>
void offThread(Work work) {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    // Calls time out after DesktopNotifications::callTimeoutMs, so the worker always ends.
    if (!QTest::qWaitFor([&] { return done.load(); }, 60000)) ADD_FAILURE() << "the worker thread still runs";
    worker.join();
    if (error) std::rethrow_exception(error);
}

// A private bus with the fake service on a connection of its own.
class ServedBus {
public:
    ServedBus() : connection_(QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-notification-service"))) {
        if (!connection_.isConnected() || !server.registerOn(connection_)) {
            throw std::runtime_error("the fake notification service could not register");
        }
    }
    ~ServedBus() {
        server.unregister();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-service"));
    }

    PrivateSessionBus bus;
    FakeNotificationServer server;

private:
    QDBusConnection connection_;
};

std::string message(const std::function<void()>& failing) {
    try {
        failing();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(DesktopNotificationsTest, PostsEachNoticeAndReplacesTheLastOneWithTheSameIdentifier) {
    ServedBus served;
    auto client = DesktopNotifications::busClient(served.bus.address());
    bool allowed = false;
    offThread([&] {
        allowed = client.requestAuthorization({});
        client.sendNotification("Focus Overtime!", "0分30秒超過中。休憩しましょう。", "tavlen-overtime-30", {});
        client.sendNotification("Break Time!", "Take a short break.", "tavlen-break", {});
        client.sendNotification("Break Time!", "Take a short break.", "tavlen-break", {});
        client.sendNotification("", "", "tavlen-focus", {});
    });
    EXPECT_TRUE(allowed);

    const auto& requests = served.server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const auto& first = requests[0];
    EXPECT_EQ(first.appName, "tavlen");
    EXPECT_EQ(first.replacesID, 0u);
    EXPECT_EQ(first.summary, "Focus Overtime!");
    EXPECT_EQ(first.body.toStdString(), "0分30秒超過中。休憩しましょう。");
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(first.hints.value("urgency").userType(), QMetaType::UChar);
    EXPECT_EQ(first.hints.value("urgency").toInt(), 1);
    EXPECT_EQ(first.expireTimeout, -1);
    for (const auto& request : requests) {
        EXPECT_EQ(request.hints.value("sound-name").userType(), QMetaType::QString);
        EXPECT_EQ(request.hints.value("sound-name").toString(), "message-new-instant");
    }

    EXPECT_EQ(requests[1].replacesID, 0u);
    EXPECT_NE(requests[1].answeredID, first.answeredID);
    EXPECT_EQ(requests[2].replacesID, requests[1].answeredID);
    // Empty texts go to the service as they are, under an identifier of their own.
    EXPECT_EQ(requests[3].replacesID, 0u);
    EXPECT_TRUE(requests[3].summary.isEmpty());
    EXPECT_TRUE(requests[3].body.isEmpty());
}

TEST(DesktopNotificationsTest, NoticesFromManyThreadsAtOnceStillReplaceEachOther) {
    ServedBus served;
    auto client = DesktopNotifications::busClient(served.bus.address());
    offThread([&] {
        std::vector<std::thread> senders;
        for (int i = 0; i < 8; ++i) {
            senders.emplace_back(
                [&] { client.sendNotification("Focus Time!", "Let's get back to work.", "tavlen-focus", {}); });
        }
        for (auto& sender : senders) sender.join();
    });
    const auto& requests = served.server.requests();
    ASSERT_EQ(requests.size(), 8u);
    int fresh = 0;
    for (const auto& request : requests) {
        fresh += request.replacesID == 0 ? 1 : 0;
        EXPECT_EQ(request.answeredID, requests[0].answeredID);
    }
    EXPECT_EQ(fresh, 1);
}

TEST(DesktopNotificationsTest, WithoutAServiceOrABusAuthorizationFailsAndNoticesAreDropped) {
    PrivateSessionBus bus;
    auto unserved = DesktopNotifications::busClient(bus.address());
    auto unreachable = DesktopNotifications::busClient(QStringLiteral("unix:path=/nonexistent/tavlen-test-bus"));
    offThread([&] {
        EXPECT_NO_THROW(unserved.sendNotification("Focus Time!", "Let's get back to work.", "tavlen-focus", {}));
        EXPECT_NO_THROW(unreachable.sendNotification("Focus Time!", "Let's get back to work.", "tavlen-focus", {}));
        EXPECT_THAT(message([&] { unserved.requestAuthorization({}); }),
                    ::testing::HasSubstr("The desktop notification service does not answer"));
        EXPECT_THAT(message([&] { unreachable.requestAuthorization({}); }),
                    ::testing::HasSubstr("No D-Bus session bus"));
    });
}

// A service that takes a call and never answers holds neither operation past its stop:
// the call in flight ends at once, the one waiting for its turn never goes out, and the
// client goes on replacing the last notice the service did answer for.
TEST(DesktopNotificationsTest, AStopEndsACallTheServiceHoldsAndTheOneWaitingBehindIt) {
    ServedBus served;
    auto client = DesktopNotifications::busClient(served.bus.address());
    offThread([&] { client.sendNotification("Break Time!", "Take a short break.", "tavlen-break", {}); });
    ASSERT_EQ(served.server.requests().size(), 1u);
    const auto shownID = served.server.requests()[0].answeredID;

    served.server.hang();
    std::stop_source quit;
    std::atomic<int> ended{0};
    std::string refusal;
    std::thread notice([&] {
        client.sendNotification("Break Time!", "Take a short break.", "tavlen-break", quit.get_token());
        ++ended;
    });
    std::thread permission([&] {
        refusal = message([&] { client.requestAuthorization(quit.get_token()); });
        ++ended;
    });
    // One goes out and is held; the other waits for its turn.
    const bool held = QTest::qWaitFor([&] { return served.server.unanswered().size() == 1; }, 60000);
    quit.request_stop();
    // A call not given up would end only at its time limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load() == 2; }, DesktopNotifications::callTimeoutMs))
        << "still waiting for the service at the call's time limit";
    notice.join();
    permission.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(served.server.unanswered().size(), 1u);
    EXPECT_THAT(refusal, ::testing::HasSubstr("Stopped before the desktop notification service answered"));

    served.server.answer();
    offThread([&] { client.sendNotification("Break Time!", "Take a short break.", "tavlen-break", {}); });
    ASSERT_EQ(served.server.requests().size(), 2u);
    EXPECT_EQ(served.server.requests()[1].replacesID, shownID);
}

// Runs one of the DesktopNotificationsChild tests below in a new process of this program
// whose session bus is `address`, serving D-Bus calls meanwhile. True when it passed.
bool runChildTest(const char* name, const QString& address, std::string& output) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DesktopNotificationsChild.%1").arg(QString::fromUtf8(name))});
    // Well within the test's own time limit, so that the child's output is still shown.
    if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000)) {
        child.kill();
        child.waitForFinished();
    }
    output = child.readAll().toStdString();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

TEST(DesktopNotificationsTest, TheSessionBusClientUsesTheBusTheEnvironmentNames) {
    ServedBus served;
    std::string output;
    EXPECT_TRUE(runChildTest("DISABLED_PostsOnTheSessionBus", served.bus.address(), output)) << output;
    ASSERT_EQ(served.server.requests().size(), 1u) << output;
    EXPECT_EQ(served.server.requests()[0].summary, "Long Break Time!");

    EXPECT_TRUE(runChildTest("DISABLED_FailsCleanlyWithoutASessionBus",
                             QStringLiteral("unix:path=/nonexistent/tavlen-test-bus"), output))
        << output;
}

// Run by the test above, in a process of their own.
TEST(DesktopNotificationsChild, DISABLED_PostsOnTheSessionBus) {
    auto client = DesktopNotifications::sessionBusClient();
    bool allowed = false;
    std::thread([&] {
        EXPECT_NO_THROW(allowed = client.requestAuthorization({}));
        client.sendNotification("Long Break Time!", "Time for a rest.", "tavlen-long-break", {});
    }).join();
    EXPECT_TRUE(allowed);
}

TEST(DesktopNotificationsChild, DISABLED_FailsCleanlyWithoutASessionBus) {
    auto client = DesktopNotifications::sessionBusClient();
    std::thread([&] {
        EXPECT_NO_THROW(client.sendNotification("Long Break Time!", "Time for a rest.", "tavlen-long-break", {}));
        EXPECT_THAT(message([&] { client.requestAuthorization({}); }), ::testing::HasSubstr("No D-Bus session bus"));
    }).join();
}

}  // namespace
}  // namespace tavlen
