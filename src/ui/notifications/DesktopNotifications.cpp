#include "ui/notifications/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace tavlen {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// The service's answer, or nothing when `stop` came first. A blocking call could not be
// left before its time limit, so the answer is awaited in an event loop of the calling
// thread, which the stop ends.
std::optional<QDBusMessage> callUntilStopped(const QDBusConnection& connection, const QDBusMessage& message,
                                             const std::stop_token& stop) {
    if (stop.stop_requested()) return std::nullopt;
    QEventLoop loop;
    QDBusPendingCallWatcher answer(connection.asyncCall(message, DesktopNotifications::callTimeoutMs));
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    {
        // Queued, so that a stop before exec() still ends it.
        const std::stop_callback onStop(
            stop, [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        if (!answer.isFinished()) loop.exec();
    }
    if (!answer.isFinished()) return std::nullopt;
    return answer.reply();
}

// One client's connection and the server's identifiers of its notices.
class NotificationService {
public:
    NotificationService(std::function<QDBusConnection()> connect, std::function<void()> release)
        : connect_(std::move(connect)), release_(std::move(release)) {}
    ~NotificationService() {
        if (release_) release_();
    }
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    bool requestAuthorization(const std::stop_token& stop) {
        std::lock_guard lock(mutex_);
        auto connection = connectedBus();
        const auto reply = callUntilStopped(
            connection,
            QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities")),
            stop);
        if (!reply) throw std::runtime_error("Stopped before the desktop notification service answered");
        if (reply->type() != QDBusMessage::ReplyMessage) {
            throw std::runtime_error("The desktop notification service does not answer: " +
                                     reply->errorMessage().toStdString());
        }
        return true;
    }

    // A stopped notice may still be shown, but its id is not learned: the next notice
    // under its identifier replaces the one before it.
    void send(const std::string& title, const std::string& body, const std::string& identifier,
              const std::stop_token& stop) {
        std::lock_guard lock(mutex_);
        auto connection = connectedBus();
        auto message =
            QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
        // The desktop's default sound for a new message comes with every notice.
        const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
                                {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
        message << QStringLiteral("tavlen") << replacedID(identifier) << QString() << QString::fromStdString(title)
                << QString::fromStdString(body) << QStringList() << hints << qint32(-1);
        const auto reply = callUntilStopped(connection, message, stop);
        if (reply && reply->type() == QDBusMessage::ReplyMessage && reply->arguments().size() == 1) {
            remember(identifier, reply->arguments().constFirst().toUInt());
        }
    }

private:
    QDBusConnection connectedBus() {
        auto connection = connect_();
        if (!connection.isConnected()) {
            const auto why = connection.lastError().message().toStdString();
            throw std::runtime_error("No D-Bus session bus to reach the desktop notification service" +
                                     (why.empty() ? std::string() : ": " + why));
        }
        return connection;
    }

    uint replacedID(const std::string& identifier) const {
        const auto found = lastIDs_.find(identifier);
        return found == lastIDs_.end() ? 0 : found->second;
    }

    void remember(const std::string& identifier, uint id) {
        if (id == 0) return;
        if (lastIDs_.insert_or_assign(identifier, id).second) {
            order_.push_back(identifier);
            if (order_.size() > DesktopNotifications::rememberedIdentifiers) {
                lastIDs_.erase(order_.front());
                order_.pop_front();
            }
        }
    }

    std::function<QDBusConnection()> connect_;
    std::function<void()> release_;
    std::mutex mutex_;  // notices go out one at a time: each needs the id of the one before
    std::map<std::string, uint> lastIDs_;
    std::deque<std::string> order_;  // identifiers by first use, for forgetting the oldest
};

NotificationClient clientOver(std::shared_ptr<NotificationService> service) {
    return NotificationClient{
        .requestAuthorization = [service](std::stop_token stop) { return service->requestAuthorization(stop); },
        .sendNotification =
            [service](std::string title, std::string body, std::string identifier, std::stop_token stop) {
                try {
                    service->send(title, body, identifier, stop);
                } catch (...) {
                    // Without a bus or a service the notice is not shown; the caller goes on.
                }
            },
    };
}

}  // namespace

NotificationClient DesktopNotifications::sessionBusClient() {
    return clientOver(std::make_shared<NotificationService>([] { return QDBusConnection::sessionBus(); }, nullptr));
}

NotificationClient DesktopNotifications::busClient(const QString& address) {
    static std::atomic<int> serial{0};
    const auto name = QStringLiteral("tavlen-notifications-%1").arg(++serial);
    return clientOver(std::make_shared<NotificationService>(
        [address, name] { return QDBusConnection::connectToBus(address, name); },
        [name] { QDBusConnection::disconnectFromBus(name); }));
}

}  // namespace tavlen
