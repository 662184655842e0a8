#pragma once

#include "base/IdentifiedArray.h"
#include "base/Shared.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace tavlen {

// Changes the element `id` of a shared array in place, reading and writing it in one
// locked step, and answers it as changed; none, and nothing changed, when the array holds
// no such element (one removed meanwhile stays removed). A copy read before the lock and
// written back under it would undo what another writer changed in that element in between
// (a tool on another thread, another process's file through the watch), so every change
// of one element of a shared value goes through here.
template <class T>
std::optional<T> changeSharedElement(Shared<IdentifiedArray<T>>& shared, const typename IdentifiedArray<T>::Id& id,
                                     const std::function<void(std::type_identity_t<T>&)>& change) {
    std::optional<T> changed;
    shared.withLock([&](IdentifiedArray<T>& array) {
        changed.reset();
        array.mutate(id, [&](T& element) {
            change(element);
            changed = element;
        });
    });
    return changed;
}

}  // namespace tavlen
