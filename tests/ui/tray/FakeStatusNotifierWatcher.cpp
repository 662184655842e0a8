#include "ui/tray/FakeStatusNotifierWatcher.h"

namespace tavlen::testing {

namespace {
const QString serviceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");
}  // namespace

bool FakeStatusNotifierWatcher::registerOn(QDBusConnection connection) {
    connection_ = connection;
    return connection_.registerObject(objectPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                          QDBusConnection::ExportAllSignals) &&
           connection_.registerService(serviceName);
}

void FakeStatusNotifierWatcher::unregister() {
    connection_.unregisterService(serviceName);
    connection_.unregisterObject(objectPath);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    items_ << service;
    emit StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

}  // namespace tavlen::testing
