/*
 * Compares and reports a shared value against its detached copy by reading both storages' current
 * values afresh on each call.
 */
#pragma once

#include "base/SharedSnapshot.h"
#include "base/SharedStorage.h"
#include "base/ValueText.h"

#include <memory>
#include <string>

namespace tavlen {

// A shared value of type T and the copy a snapshot detached from it.
template <class T>
class SharedSnapshotPair final : public SharedSnapshot::Pair {
public:
    SharedSnapshotPair(std::shared_ptr<SharedStorage<T>> original, std::shared_ptr<SharedStorage<T>> copy)
        : original_(std::move(original)), copy_(std::move(copy)) {}

    const std::string& name() const override { return original_->name(); }
    // Reads the two values one after the other, under separate locks, not as one atomic
    // comparison.
    bool same() const override { return original_->get() == copy_->get(); }
    std::string originalText() const override { return valueText(original_->get()); }
    std::string copyText() const override { return valueText(copy_->get()); }
    // Goes through set, so the copy stores and notifies only when the two values differ.
    void align() override { copy_->set(original_->get()); }

private:
    std::shared_ptr<SharedStorage<T>> original_;
    std::shared_ptr<SharedStorage<T>> copy_;
};

}  // namespace tavlen
