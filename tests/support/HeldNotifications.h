#pragma once

#include "clients/NotificationClient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavlen::testing {

// A notification service that takes every call and never answers: each call waits until
// its stop is requested, or until the test lets every call go. A stopped permission
// request throws, as one the service never answered.
class HeldNotifications {
public:
    NotificationClient client() const;
    // Waits up to `bound` until `count` calls are held at once.
    bool holds(int count, std::chrono::milliseconds bound = std::chrono::seconds(30)) const;
    // Lets every held call go, and every later one pass.
    void release() const;

private:
    struct Data {
        std::mutex mutex;
        std::condition_variable_any changed;
        int held = 0;
        bool released = false;
    };
    // Holds one call; false when it was stopped.
    static bool hold(Data& data, std::stop_token stop);

    std::shared_ptr<Data> data_ = std::make_shared<Data>();
};

}  // namespace tavlen::testing
