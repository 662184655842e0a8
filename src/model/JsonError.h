#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// A JSON value that does not have the form of a record, text that is not JSON, or a
// record that cannot be written as JSON. The message names the offending key.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tavlen
