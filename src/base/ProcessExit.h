#pragma once

namespace tavlen {

// How a child process ended: its exit code, or the signal that ended it.
struct ProcessExit {
    int exitCode = -1;  // -1 when a signal ended the process
    int signal = 0;     // 0 when the process exited by itself

    bool operator==(const ProcessExit&) const = default;
};

}  // namespace tavlen
