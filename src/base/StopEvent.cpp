#include "base/StopEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tavlen {

StopEvent::Descriptor::Descriptor() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot make an event descriptor");
}

StopEvent::Descriptor::~Descriptor() { ::close(fd); }

StopEvent::StopEvent(std::stop_token stop)
    : onStop_(std::move(stop), std::function<void()>([fd = descriptor_.fd] {
                  const std::uint64_t one = 1;
                  // An eventfd write only fails when its counter would overflow, which one write cannot do.
                  [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
              })) {}

}  // namespace tavlen
