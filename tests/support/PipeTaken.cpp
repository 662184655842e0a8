#include "support/PipeTaken.h"

#include <sys/ioctl.h>

#include <chrono>
#include <thread>

namespace tavlen::testing {

bool waitUntilPipeTaken(int fd) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // Either end of a pipe tells how many bytes it holds.
        int held = 0;
        if (::ioctl(fd, FIONREAD, &held) != 0) return false;
        if (held == 0) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace tavlen::testing
