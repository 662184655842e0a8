#pragma once

#include "base/ChildProcess.h"

#include <mutex>
#include <string>
#include <thread>

namespace tavlen::testing {

// Reads what a long-running child prints, so that a full pipe never stops it, and keeps
// the start of it for a failure's message.
class OutputDrain {
public:
    explicit OutputDrain(ChildProcess& process);
    std::string text();

private:
    std::mutex mutex_;
    std::string text_;
    std::jthread thread_;
};

}  // namespace tavlen::testing
