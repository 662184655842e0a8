#pragma once

#include "clients/NotificationClient.h"

#include <QString>

namespace tavlen {

// The notification client of the desktop: org.freedesktop.Notifications over D-Bus.
// A notice replaces the one posted before under the same identifier (its replaces_id).
// requestAuthorization gives true when the service answers and throws when there is no
// bus or no service; sendNotification drops every failure.
//
// Both operations may be called from any thread but the main one, also from threads Qt
// did not start (effects run on plain std::threads): each waits for the service's answer
// in an event loop of the calling thread, which its stop ends at once, while QtDBus
// serves the call from its own thread. The client's one mutex makes notices go out one at
// a time so that each sees the identifier the previous one was given: a call waits for
// the one before it, which ends at its answer, its time limit or its own stop (a quit
// stops them all). Needs a QCoreApplication.
class DesktopNotifications {
public:
    // On the session bus (DBUS_SESSION_BUS_ADDRESS, else the system's default).
    static NotificationClient sessionBusClient();
    // On the bus at `address`, over a connection of its own.
    static NotificationClient busClient(const QString& address);

    // How long a call waits for the service.
    static constexpr int callTimeoutMs = 5000;
    // Identifiers remembered for replacement; the oldest are forgotten beyond this.
    static constexpr std::size_t rememberedIdentifiers = 256;
};

}  // namespace tavlen
