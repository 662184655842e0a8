#pragma once

#include <filesystem>

namespace tavlen::testing {

// Waits, with a generous bound, until the kernel lists someone blocked in `flock` on
// `file`: the event that shows a lock being honoured, with no guess at how long it takes.
// False when nobody came to wait.
bool waitForFlockWaiter(const std::filesystem::path& file);

}  // namespace tavlen::testing
