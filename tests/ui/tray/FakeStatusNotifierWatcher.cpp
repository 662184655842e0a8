/*
 * Serves the fake watcher's side of the bus. registerOn exports the object's slots, properties and
 * signals at a fixed path and then claims the watcher's name; unregister gives them up in reverse
 * order. Item registrations are counted, then either refused with an error reply or recorded and
 * announced. Host registration only sets the flag and emits the matching signal.
 */
#include "ui/tray/FakeStatusNotifierWatcher.h"

namespace tavlen::testing {

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
}  // namespace

bool FakeStatusNotifierWatcher::registerOn(QDBusConnection connection) {
    connection_ = connection;
    // Cleared on each start, so a watcher started again after a stop knows no items and the item
    // has to register anew.
    items_.clear();
    // The && short-circuits: if the object cannot be exported, the name is not claimed.
    return connection_.registerObject(watcherPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                          QDBusConnection::ExportAllSignals) &&
           connection_.registerService(watcherService);
}

void FakeStatusNotifierWatcher::unregister() {
    // A connection that was never given has no bus to leave.
    if (!connection_.isConnected()) return;
    connection_.unregisterService(watcherService);
    connection_.unregisterObject(watcherPath);
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered) {
    hostRegistered_ = registered;
    if (registered) {
        emit StatusNotifierHostRegistered();
    } else {
        emit StatusNotifierHostUnregistered();
    }
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // Counted before the refusal check, so refused registrations are included.
    ++registrationsAsked_;
    if (refusesItems_) {
        // The error goes back to the calling item, and nothing is recorded or announced.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("items are not taken"));
        return;
    }
    // Duplicates are not filtered: a service that registers twice appears twice.
    items_ << service;
    emit StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) { setHostRegistered(true); }

}  // namespace tavlen::testing
