/*
 * Starts the desktop's accessibility bus launcher against a given session bus and waits until
 * org.a11y.Bus is registered there. It then asks that service for the bus address and opens a
 * named connection to it. The object keeps a session connection and an accessibility connection
 * under process-unique names. The destructor stops the launcher's process group before closing
 * both connections, and connection() looks the accessibility one up by its name.
 */
#include "ui/PrivateAccessibilityBus.h"

#include "ui/notifications/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace tavlen::testing {
namespace {

// A sanitized launcher on a machine busy with builds can take long to register.
constexpr int launcherTimeoutMs = 60000;
// Bounds the single GetAddress call, apart from the much longer wait for registration.
constexpr int addressTimeoutMs = 10000;
constexpr auto launcherStopGrace = std::chrono::milliseconds(5000);

// Connection names are process-wide: each bus gets names of its own.
QString connectionName(const char* kind) {
    // One counter serves every kind, so the two names of one instance get different numbers, e.g.
    // private-a11y-session-0 and private-a11y-bus-1; being atomic, instances built on different
    // threads still never share a number.
    static std::atomic<int> next{0};
    return QStringLiteral("private-a11y-%1-%2").arg(QString::fromLatin1(kind)).arg(next++);
}

// The accessibility bus's address, as the desktop's launcher hands it out; empty when it
// does not answer.
QString accessibilityBusAddress(QDBusConnection& session) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const auto reply = session.call(call, QDBus::Block, addressTimeoutMs);
    // An error reply, a timeout and a reply without arguments all become the empty string, which
    // the constructor reports as a failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toString();
}

}  // namespace

PrivateAccessibilityBus::PrivateAccessibilityBus(const PrivateSessionBus& sessionBus,
                                                 std::map<std::string, std::string> environment)
    : sessionName_(connectionName("session")), accessibilityName_(connectionName("bus")) {
    ProcessOptions options;
    options.executable = "/usr/libexec/at-spi-bus-launcher";
    options.arguments = {"--launch-immediately"};
    options.environment = std::move(environment);
    // Set after the caller's map is moved in, so it overrides any session address that map
    // carried.
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = sessionBus.address().toStdString();
    options.stopGrace = launcherStopGrace;
    launcher_ = ChildProcess::start(options);
    // Draining starts right after the launch so that every failure message below can include what
    // the launcher printed.
    launcherOutput_ = std::make_unique<OutputDrain>(*launcher_);

    // The destructor does not run when the constructor throws, so the named connections are closed
    // here before the exception leaves.
    const auto fail = [&](const std::string& what) {
        QDBusConnection::disconnectFromBus(accessibilityName_);
        QDBusConnection::disconnectFromBus(sessionName_);
        throw std::runtime_error(what + "\nthe launcher printed:\n" + launcherOutput_->text());
    };
    auto session = QDBusConnection::connectToBus(sessionBus.address(), sessionName_);
    if (!session.isConnected()) fail("cannot connect to the session bus");
    // qWaitFor keeps processing events while polling the session bus's registry, for up to
    // launcherTimeoutMs.
    const bool registered = QTest::qWaitFor(
        [&] { return session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); },
        launcherTimeoutMs);
    if (!registered) fail("the accessibility bus launcher did not register in time");
    const QString address = accessibilityBusAddress(session);
    if (address.isEmpty()) fail("the accessibility bus launcher gave no address");
    if (!QDBusConnection::connectToBus(address, accessibilityName_).isConnected()) {
        fail("cannot connect to the accessibility bus");
    }
}

PrivateAccessibilityBus::~PrivateAccessibilityBus() {
    launcher_->stopGroup(launcherStopGrace);
    QDBusConnection::disconnectFromBus(accessibilityName_);
    QDBusConnection::disconnectFromBus(sessionName_);
}

// A handle looked up by name; it is usable until the destructor disconnects that name.
QDBusConnection PrivateAccessibilityBus::connection() const { return QDBusConnection(accessibilityName_); }

}  // namespace tavlen::testing
