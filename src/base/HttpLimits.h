#pragma once

#include <chrono>
#include <cstddef>

namespace tavlen {

// The bounds of one HTTP call. A call that ends at one of them fails with HttpError.
struct HttpLimits {
    // Until the connection (TLS included) stands.
    std::chrono::milliseconds connect{60'000};
    // Without a byte going out or coming in, as a server that accepts and never answers.
    std::chrono::milliseconds inactivity{120'000};
    // The most of the answer's body kept; a larger answer fails rather than being cut.
    std::size_t bodyLimit = std::size_t{32} << 20;
    // From the start to the answer's last byte, however slowly its bytes come.
    std::chrono::milliseconds overall{180'000};
};

}  // namespace tavlen
