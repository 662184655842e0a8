#pragma once

#include "base/IdentifiedArray.h"
#include "base/Merged.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavlen {

// Merges two versions of an identified array against their common base, element by
// element by identifier: an element one side added, changed or removed since the base is
// taken from that side. An element both changed goes to `mergeElement` (its base none
// when both added it); one side changed and the other removed is a conflict that
// `preferred` decides. The order is that of `theirs`; an element only ours holds follows
// the nearest element before it in ours that the result holds (or starts the result).
template <class T>
Merged<IdentifiedArray<T>> mergeIdentifiedArrays(
    const IdentifiedArray<T>& base, const IdentifiedArray<T>& ours, const IdentifiedArray<T>& theirs,
    MergeSide preferred,
    const std::function<Merged<T>(const T* base, const T& ours, const T& theirs, MergeSide)>& mergeElement) {
    using Id = typename IdentifiedArray<T>::Id;
    if (ours == base) return {theirs, false};
    if (theirs == base) return {ours, false};
    bool conflict = false;
    // Theirs, as the merge keeps it.
    std::vector<T> kept;
    kept.reserve(theirs.size());
    std::unordered_set<Id> keptIds;
    for (const auto& t : theirs) {
        const T* b = base.find(t.id);
        const T* o = ours.find(t.id);
        std::optional<T> element;
        if (!o) {
            if (!b) {
                element = t;  // their addition
            } else if (!(t == *b)) {
                conflict = true;  // removed here, changed there
                if (preferred == MergeSide::theirs) element = t;
            }
        } else if ((b && *o == *b) || *o == t) {
            element = t;
        } else if (b && t == *b) {
            element = *o;
        } else {
            auto both = mergeElement(b, *o, t, preferred);
            conflict = conflict || both.conflict;
            element = std::move(both.value);
        }
        if (element) {
            keptIds.insert(t.id);
            kept.push_back(std::move(*element));
        }
    }
    // Ours alone (theirs holds every element both hold), each after the nearest element before it that the result
    // holds.
    std::unordered_map<Id, std::vector<T>> after;
    std::vector<T> first;
    const Id* anchor = nullptr;
    for (const auto& o : ours) {
        if (keptIds.count(o.id) != 0) {
            anchor = &o.id;
            continue;
        }
        const T* b = base.find(o.id);
        if (b && *b == o) continue;  // removed there
        if (b) {
            conflict = true;  // changed here, removed there
            if (preferred == MergeSide::theirs) continue;
        }
        (anchor ? after[*anchor] : first).push_back(o);
    }
    std::vector<T> elements = std::move(first);
    elements.reserve(kept.size() + ours.size());
    for (auto& element : kept) {
        const auto following = after.find(element.id);
        elements.push_back(std::move(element));
        if (following != after.end()) {
            for (auto& next : following->second) elements.push_back(std::move(next));
        }
    }
    return {std::move(*IdentifiedArray<T>::fromElements(std::move(elements))), conflict};
}

}  // namespace tavlen
