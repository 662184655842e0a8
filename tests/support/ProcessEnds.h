#pragma once

#include <sys/types.h>

namespace tavlen::testing {

// True once `pid` has ended: no such process, or only a zombie left for its new parent to
// reap. Waits generously, since the process may still be handling its signal.
bool processEnds(pid_t pid);

}  // namespace tavlen::testing
