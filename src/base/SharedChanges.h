#pragma once

#include "base/ChangeSignal.h"

namespace tavlen {

// Emitted on the main thread after any shared value changed, so that stores can tell
// their observers about state that changed without an action.
class SharedChanges {
public:
    static ChangeSignal& signal();
};

}  // namespace tavlen
