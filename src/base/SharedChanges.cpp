/*
 * Holds the process-wide change signal, created on first use.
 */
#include "base/SharedChanges.h"

namespace tavlen {

ChangeSignal& SharedChanges::signal() {
    static ChangeSignal changes;
    return changes;
}

}  // namespace tavlen
