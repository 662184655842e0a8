#pragma once

#include <string>
#include <type_traits>

namespace tavlen {

// A preference's key, with the type of its value and the value it reads as while none of
// that type is stored. A literal, so that a table of keys is complete before any code runs.
template <class T>
struct PreferenceKey {
    using Value = T;
    // A text's default is kept as a literal.
    using Default = std::conditional_t<std::is_same_v<T, std::string>, const char*, T>;

    const char* name;
    Default defaultValue;
};

}  // namespace tavlen
