/*
 * Builds test identifiers in which n is written big-endian into both the first four and the last
 * eight bytes. testUuids counts from 1 with a shared atomic.
 */
#include "support/TestUuid.h"

#include <array>
#include <atomic>
#include <memory>

namespace tavlen::testing {

Uuid testUuid(std::uint64_t n) {
    std::array<std::uint8_t, 16> bytes{};
    // For n = 258, bytes 2 and 3 hold 1 and 2, and bytes 14 and 15 hold the same.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(3 - i)] = static_cast<std::uint8_t>(n >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(15 - i)] = static_cast<std::uint8_t>(n >> (8 * i));
    return Uuid(bytes);
}

std::function<Uuid()> testUuids() {
    auto made = std::make_shared<std::atomic<std::uint64_t>>(0);
    return [made] { return testUuid(made->fetch_add(1) + 1); };
}

}  // namespace tavlen::testing
