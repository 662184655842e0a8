#pragma once

#include <chrono>
#include <functional>

namespace tavlen::testing {

// Runs `call` on this thread. Should it not return within `bound` (it waits for what the
// test holds, a lock of another process say), `release` runs on another thread to let it
// go, so that the test fails instead of hanging. True when `call` returned by itself.
bool returnsUnblocked(const std::function<void()>& call, const std::function<void()>& release,
                      std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace tavlen::testing
