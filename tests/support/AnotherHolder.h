#pragma once

#include "base/Shared.h"

namespace tavlen::testing {

// Another holder of the same shared value, as a client or another feature holds one: what
// a test writes through it reaches the value from outside the store that reads it.
template <class T>
Shared<T> anotherHolder(const Shared<T>& shared) {
    return shared;
}

}  // namespace tavlen::testing
