#pragma once

#include <signal.h>

#include <array>

namespace tavlen {

// SIGTERM, SIGINT and SIGHUP: a logout, a Ctrl-C, a closed terminal.
//
// The desktop program blocks them on the first line of `main` (and `tavlen`, before it
// replaces itself with that program, whose start inherits the mask), so that no thread can
// end the process by their default action before the application can quit in order: every
// thread started later inherits them blocked, and one that comes meanwhile stays pending
// until the main thread unblocks them with the handler in place (QuitOnSignals). Child
// processes start with nothing blocked (ChildProcess).
class TerminationSignals {
public:
    static constexpr std::array<int, 3> numbers{SIGTERM, SIGINT, SIGHUP};

    // On the calling thread.
    static void block();
    static void unblock();
};

}  // namespace tavlen
