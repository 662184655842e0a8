/*
 * Exports the probe's slots under the notification service's name and path and counts each
 * capability query. Notify posts nothing and only hands back an id.
 */
#include "ui/tray/NotificationProbe.h"

#include "ui/notifications/NotificationsService.h"

namespace tavlen::testing {

bool NotificationProbe::registerOn(QDBusConnection connection) {
    connection_ = connection;
    return connection_.registerObject(notificationsPath, this, QDBusConnection::ExportAllSlots) &&
           connection_.registerService(notificationsService);
}

void NotificationProbe::unregister() {
    connection_.unregisterService(notificationsService);
    connection_.unregisterObject(notificationsPath);
}

QStringList NotificationProbe::GetCapabilities() {
    ++capabilityRequests_;
    return {QStringLiteral("body")};
}

uint NotificationProbe::Notify(const QString&, uint replacesID, const QString&, const QString&, const QString&,
                               const QStringList&, const QVariantMap&, int) {
    // A nonzero replacesID is echoed back. Otherwise lastID_ is incremented first, so the ids
    // issued start at 1.
    return replacesID != 0 ? replacesID : ++lastID_;
}

}  // namespace tavlen::testing
