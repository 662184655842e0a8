#pragma once

#include <functional>
#include <stop_token>

namespace tavlen {

// A descriptor that becomes readable once a stop is requested on a token, so that a wait
// in poll ends on the stop as on any of its other descriptors. It stays readable from then on.
class StopEvent {
public:
    // Throws std::system_error when the system gives no descriptor.
    explicit StopEvent(std::stop_token stop);
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    int fd() const { return descriptor_.fd; }

private:
    // Declared before the callback, so that it is closed only after the callback is gone.
    struct Descriptor {
        Descriptor();
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int fd;
    };

    Descriptor descriptor_;
    std::stop_callback<std::function<void()>> onStop_;
};

}  // namespace tavlen
