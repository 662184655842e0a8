#pragma once

#include <string>

namespace tavlen {

// Why a week could not be loaded: the storage's own description of its failure.
struct CalendarError {
    std::string message;

    bool operator==(const CalendarError&) const = default;

    // CalendarError(message: "...") with the message quoted and escaped, so that one
    // failure stays on one line of the log.
    std::string debugText() const;
};

}  // namespace tavlen
