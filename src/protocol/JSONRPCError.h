#pragma once

#include <cstdint>
#include <string>

namespace tavlen {

// The error object of a server's answer. Only the message is ever shown.
struct JSONRPCError {
    std::int64_t code = 0;
    std::string message;

    bool operator==(const JSONRPCError&) const = default;
};

}  // namespace tavlen
