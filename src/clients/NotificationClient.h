#pragma once

#include <functional>
#include <stop_token>
#include <string>

namespace tavlen {

// Posts desktop notifications. Both operations may be called from any thread and block
// until the notification service has answered or their `stop` is requested: a service
// that holds a call must not hold an effect that is being cancelled, nor the quit.
//
// Also its own dependency key: dependency<NotificationClient>(). The core cannot reach
// the desktop, so its live value posts nothing; the application overrides the key in its
// root store's dependencies with DesktopNotifications::sessionBusClient() (ui/).
struct NotificationClient {
    // Whether notifications can be shown; throws when that cannot be learned (also when
    // stopped before the answer).
    std::function<bool(std::stop_token stop)> requestAuthorization;
    // Shows the notice at once. A notice with the identifier of an earlier one replaces
    // it. Never throws: a refused, undeliverable or stopped notice is dropped.
    std::function<void(std::string title, std::string body, std::string identifier, std::stop_token stop)>
        sendNotification;

    using Value = NotificationClient;
    // Posts nothing; requestAuthorization throws, as no notification service is reachable.
    static NotificationClient liveValue();
    // Allows notifications and posts nothing.
    static NotificationClient testValue();
};

}  // namespace tavlen
