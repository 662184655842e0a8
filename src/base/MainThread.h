#pragma once

#include "base/Executor.h"

#include <memory>

namespace tavlen {

// The process's main-thread executor: where stores reduce and where shared values
// notify their observers. The application installs the Qt loop; tests a manual one.
class MainThread {
public:
    static void install(std::shared_ptr<Executor> executor);
    // The installed executor; a process that installed none gets a manual executor
    // that nobody pumps, so posted notifications wait harmlessly.
    static std::shared_ptr<Executor> executor();
    static void post(Executor::Job job);
};

}  // namespace tavlen
