#pragma once

#include <cstddef>
#include <string>

namespace tavlen::testing {

// `count` characters of three bytes each: "あ" and "é" in turn, the "é" written as e and a
// combining accent (one character of two code points).
std::string characters(std::size_t count);

}  // namespace tavlen::testing
