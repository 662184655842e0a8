/*
 * Each thread keeps a pointer to its installed values, which DependencyScope sets and restores in
 * nested order; a thread with none installed reads one process-wide live set.
 */
#include "base/Dependencies.h"

namespace tavlen {
namespace {
thread_local const DependencyValues* installedValues = nullptr;
}

const DependencyValues& DependencyValues::current() {
    static const DependencyValues live(Context::live);
    return installedValues ? *installedValues : live;
}

DependencyScope::DependencyScope(const DependencyValues& values) : previous_(installedValues) {
    installedValues = &values;
}

DependencyScope::~DependencyScope() { installedValues = previous_; }

}  // namespace tavlen
