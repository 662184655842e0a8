#pragma once

#include "base/Uuid.h"

namespace tavlen {

// Says on standard error, in one line, that the timer's work record `id` was not written
// and why; called inside the handler of the storage's failure. The timer goes on without
// the record, and nobody else would learn of it. `what` names the write: "the work
// record" or "the end of the work record".
void sayRecordNotWritten(const char* what, const Uuid& id);

}  // namespace tavlen
