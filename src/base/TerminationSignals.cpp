/*
 * Blocks or unblocks the three termination signals on the calling thread only, leaving the masks
 * of other running threads unchanged.
 */
#include "base/TerminationSignals.h"

#include <pthread.h>

namespace tavlen {
namespace {

void changeTerminationMask(int how) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : TerminationSignals::numbers) sigaddset(&signals, signal);
    ::pthread_sigmask(how, &signals, nullptr);
}

}  // namespace

void TerminationSignals::block() { changeTerminationMask(SIG_BLOCK); }

void TerminationSignals::unblock() { changeTerminationMask(SIG_UNBLOCK); }

}  // namespace tavlen
