#include "clients/NotificationClient.h"

#include <stdexcept>

namespace tavlen {

NotificationClient NotificationClient::liveValue() {
    return NotificationClient{
        .requestAuthorization = []() -> bool {
            throw std::runtime_error("no desktop notification service is connected to this process");
        },
        .sendNotification = [](std::string, std::string, std::string) {},
    };
}

NotificationClient NotificationClient::testValue() {
    return NotificationClient{
        .requestAuthorization = [] { return true; },
        .sendNotification = [](std::string, std::string, std::string) {},
    };
}

}  // namespace tavlen
