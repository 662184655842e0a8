#pragma once

#include "base/Uuid.h"

#include <cstddef>

namespace tavlen {

// The timer's lines on standard error about the writes of its work records, which nobody
// else would learn of. `what` names the write: "the work record" or "the end of the work
// record".

// Says in one line that the write of the record `id` was refused, or waits behind a kept
// one that was, and why; called inside the handler of that failure, once for each write.
// The write is kept for the timer's next one.
void sayRecordNotWritten(const char* what, const Uuid& id);
// Says that a kept write is given up unwritten because `kept` later ones wait behind it.
void sayRecordDropped(const char* what, const Uuid& id, std::size_t kept);

}  // namespace tavlen
