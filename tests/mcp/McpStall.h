#pragma once

namespace tavlen::testing {

// How long a test waits for a child or a server before it takes it for hung: only a guard,
// every answer and event comes in milliseconds.
constexpr int stallMilliseconds = 60'000;

}  // namespace tavlen::testing
