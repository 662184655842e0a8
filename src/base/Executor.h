#pragma once

#include <functional>

namespace tavlen {

// Runs jobs on one thread (the "main thread"), in the order they were posted.
// The application's executor is the Qt event loop; tests use a manual loop.
class Executor {
public:
    using Job = std::function<void()>;
    virtual ~Executor() = default;
    // Thread-safe; never runs the job inline.
    virtual void post(Job job) = 0;
};

}  // namespace tavlen
