#include "ui/tray/NotificationProbe.h"

namespace tavlen::testing {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

bool NotificationProbe::registerOn(QDBusConnection connection) {
    connection_ = connection;
    return connection_.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
           connection_.registerService(serviceName);
}

void NotificationProbe::unregister() {
    connection_.unregisterService(serviceName);
    connection_.unregisterObject(objectPath);
}

QStringList NotificationProbe::GetCapabilities() {
    ++capabilityRequests_;
    return {QStringLiteral("body")};
}

uint NotificationProbe::Notify(const QString&, uint replacesID, const QString&, const QString&, const QString&,
                               const QStringList&, const QVariantMap&, int) {
    return replacesID != 0 ? replacesID : ++lastID_;
}

}  // namespace tavlen::testing
