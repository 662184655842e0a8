/*
 * Defines the core's two notification clients. Neither posts anything; only `requestAuthorization`
 * differs: the live one throws, and the test one grants.
 */
#include "clients/NotificationClient.h"

#include <stdexcept>

namespace tavlen {

NotificationClient NotificationClient::liveValue() {
    return NotificationClient{
        .requestAuthorization = [](std::stop_token) -> bool {
            throw std::runtime_error("no desktop notification service is connected to this process");
        },
        .sendNotification = [](std::string, std::string, std::string, std::stop_token) {},
    };
}

NotificationClient NotificationClient::testValue() {
    return NotificationClient{
        .requestAuthorization = [](std::stop_token) { return true; },
        .sendNotification = [](std::string, std::string, std::string, std::stop_token) {},
    };
}

}  // namespace tavlen
