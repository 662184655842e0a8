/*
 * Keeps a per-thread stack of snapshots: construction makes one current and remembers the shadowed
 * one, which destruction restores, so nested snapshots end in reverse order.
 */
#include "base/SharedSnapshot.h"

#include <utility>

namespace tavlen {
namespace {
thread_local SharedSnapshot* current = nullptr;
}

SharedSnapshot::SharedSnapshot() : previous_(current) { current = this; }

SharedSnapshot::~SharedSnapshot() { current = previous_; }

SharedSnapshot* SharedSnapshot::active() { return current; }

void SharedSnapshot::add(std::unique_ptr<Pair> pair) { pairs_.push_back(std::move(pair)); }

SharedSnapshot::Pairs SharedSnapshot::take() { return std::exchange(pairs_, {}); }

}  // namespace tavlen
