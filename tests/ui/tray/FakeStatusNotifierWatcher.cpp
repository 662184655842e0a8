#include "ui/tray/FakeStatusNotifierWatcher.h"

namespace tavlen::testing {

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
}  // namespace

bool FakeStatusNotifierWatcher::registerOn(QDBusConnection connection) {
    connection_ = connection;
    return connection_.registerObject(watcherPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                          QDBusConnection::ExportAllSignals) &&
           connection_.registerService(watcherService);
}

void FakeStatusNotifierWatcher::unregister() {
    connection_.unregisterService(watcherService);
    connection_.unregisterObject(watcherPath);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    items_ << service;
    emit StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

}  // namespace tavlen::testing
