#pragma once

#include "base/Date.h"

namespace tavlen {

// A closed range of instants: both bounds belong to it; `lowerBound` is not after
// `upperBound`.
struct DateRange {
    Date lowerBound;
    Date upperBound;

    bool operator==(const DateRange&) const = default;
};

}  // namespace tavlen
