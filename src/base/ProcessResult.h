#pragma once

#include <string>

namespace tavlen {

// The outcome of a one-shot run.
struct ProcessResult {
    int exitCode = -1;  // -1 when a signal ended the process
    int signal = 0;     // 0 when the process exited by itself
    bool timedOut = false;
    bool cancelled = false;  // stopped because the caller asked for it
    std::string standardOutput;
    std::string standardError;
    bool standardOutputTruncated = false;  // more than the output limit was written
    bool standardErrorTruncated = false;
};

}  // namespace tavlen
