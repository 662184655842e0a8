#include "base/Dependencies.h"

namespace tavlen {
namespace {
thread_local const DependencyValues* installed = nullptr;
}

const DependencyValues& DependencyValues::current() {
    static const DependencyValues live(Context::live);
    return installed ? *installed : live;
}

DependencyScope::DependencyScope(const DependencyValues& values) : previous_(installed) { installed = &values; }

DependencyScope::~DependencyScope() { installed = previous_; }

}  // namespace tavlen
