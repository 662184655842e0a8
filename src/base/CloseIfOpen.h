#pragma once

#include <unistd.h>

namespace tavlen {

// Closes the descriptor in `fd` unless there is none (-1), and leaves -1 there.
inline void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace tavlen
