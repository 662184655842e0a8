#pragma once

#include <string>
#include <variant>

namespace tavlen {

// An error carried by an action: its description, which is what anyone is shown of it.
struct Failure {
    std::string description;
    bool operator==(const Failure&) const = default;
};

// What an effect answers: the value, or why there is none.
template <class T>
using Outcome = std::variant<T, Failure>;

}  // namespace tavlen
