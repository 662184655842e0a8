#include "support/Fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <system_error>

namespace tavlen::testing {
namespace {
// Only reached when the body waits: it needs no writer and ends at once.
constexpr auto bound = std::chrono::seconds(30);
}  // namespace

Fifo::Fifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot make a FIFO at " + path_.string());
    }
}

bool Fifo::isStillAFifo() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool Fifo::endsWithoutAWriter(const std::function<void()>& body) const {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(bound) == std::future_status::ready) {
        done.get();
        return true;
    }
    // A writer's open and close let a waiting reader's open return; its read then ends.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    done.get();
    return false;
}

}  // namespace tavlen::testing
