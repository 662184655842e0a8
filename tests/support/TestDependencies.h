#pragma once

#include "base/Dependencies.h"

namespace tavlen::testing {

// Makes the dependencies' test values the current ones on this thread while it lives, so
// that what a test builds outside a store takes them too: a feature's state keeps its
// shared values in memory and touches no file.
class ScopedTestDependencies {
public:
    ScopedTestDependencies() : scope_(values_) {}

private:
    DependencyValues values_{DependencyValues::Context::test};
    DependencyScope scope_;
};

}  // namespace tavlen::testing
