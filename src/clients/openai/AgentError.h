#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// A failure the chat client names itself, as a complete sentence for the user. Callers
// show message(); it is also what().
class AgentError : public std::runtime_error {
public:
    explicit AgentError(const std::string& message) : std::runtime_error(message) {}

    std::string message() const { return what(); }

    bool operator==(const AgentError& other) const { return message() == other.message(); }
};

}  // namespace tavlen
