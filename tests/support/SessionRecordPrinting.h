#pragma once

#include "model/SessionRecord.h"

#include <ostream>

namespace tavlen {

// A record in a failure message: its JSON.
inline void PrintTo(const SessionRecord& record, std::ostream* out) { *out << record.toJson().dump(); }

}  // namespace tavlen
