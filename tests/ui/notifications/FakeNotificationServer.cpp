/*
 * Serves the notification interface on a D-Bus connection for tests: registerOn exports this
 * object's slots at the notifications path, then claims the service name, and unregister drops
 * both. Each slot asks answers() first. When hung, answers() gives the call a delayed reply that
 * is never sent and keeps its method name, so the caller waits.
 */
#include "ui/notifications/FakeNotificationServer.h"

#include "ui/notifications/NotificationsService.h"

namespace tavlen::testing {

bool FakeNotificationServer::registerOn(QDBusConnection connection) {
    connection_ = connection;
    // The && stops early, so the service name is claimed only once the object is exported.
    return connection_.registerObject(notificationsPath, this, QDBusConnection::ExportAllSlots) &&
           connection_.registerService(notificationsService);
}

void FakeNotificationServer::unregister() {
    connection_.unregisterService(notificationsService);
    connection_.unregisterObject(notificationsPath);
}

bool FakeNotificationServer::answers(const QString& method) {
    if (answering_) return true;
    // The reply is ours to send, and it never is.
    setDelayedReply(true);
    unanswered_.append(method);
    return false;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesID, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    if (!answers(QStringLiteral("Notify"))) return 0;
    // A nonzero replacesID is answered as it is; otherwise ids count up from 1, so a first new
    // Notify returns 1 and a second returns 2.
    const uint id = replacesID != 0 ? replacesID : ++lastID_;
    requests_.push_back({appName, replacesID, summary, body, actions, hints, expireTimeout, id});
    return id;
}

QStringList FakeNotificationServer::GetCapabilities() {
    if (!answers(QStringLiteral("GetCapabilities"))) return {};
    return {QStringLiteral("body")};
}

}  // namespace tavlen::testing
