#pragma once

#include <ostream>
#include <ranges>
#include <sstream>
#include <string>
#include <type_traits>

namespace tavlen {

// A text form of a value for messages about it: what `<<` writes, else its JSON form,
// else its elements one per line.
template <class T>
std::string valueText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + value + "\"";
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (requires(std::ostream& out) { out << value; }) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else if constexpr (requires { value.toJson().dump(); }) {
        try {
            return value.toJson().dump();
        } catch (const std::exception& error) {
            return std::string("(no JSON form: ") + error.what() + ")";
        }
    } else if constexpr (std::ranges::range<const T>) {
        std::string text = "[";
        for (const auto& element : value) text += "\n  " + valueText(element);
        return text + (text.size() > 1 ? "\n]" : "]");
    } else {
        return "(a value with no text form)";
    }
}

}  // namespace tavlen
