#pragma once

#include "base/Uuid.h"

#include <cstdint>
#include <functional>

namespace tavlen::testing {

// The n-th identifier of a test: n in the first and the last bytes, so that any part of
// its text tells the identifiers apart (the short identifiers of tasks show the first
// eight digits, those of canvas cards too).
Uuid testUuid(std::uint64_t n);

// Makes testUuid(1), testUuid(2), ... in turn; thread-safe.
std::function<Uuid()> testUuids();

}  // namespace tavlen::testing
