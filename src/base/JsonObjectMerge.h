#pragma once

#include "base/Merged.h"

#include <set>
#include <string>

namespace tavlen {

// Merges two versions of a JSON object, key by key, against their common base: a key one
// side added, changed or removed since the base is taken from that side; a key both
// changed differently comes from `preferred`. The key order is that of `theirs`, with keys
// only ours has at the end. A value that is no object is merged whole.
template <class Json>
Merged<Json> mergeJsonObjects(const Json& base, const Json& ours, const Json& theirs, MergeSide preferred) {
    if (!base.is_object() || !ours.is_object() || !theirs.is_object()) {
        return Merged<Json>::whole(base, ours, theirs, preferred);
    }
    const auto valueOf = [](const Json& object, const std::string& key) -> const Json* {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    };
    const auto same = [](const Json* a, const Json* b) { return a == b || (a && b && *a == *b); };
    Merged<Json> merged{theirs, false};
    std::set<std::string> keys;
    for (const auto& [key, value] : base.items()) keys.insert(key);
    for (const auto& [key, value] : ours.items()) keys.insert(key);
    for (const auto& key : keys) {
        const Json* b = valueOf(base, key);
        const Json* o = valueOf(ours, key);
        const Json* t = valueOf(theirs, key);
        if (same(o, b) || same(o, t)) continue;  // theirs stands
        if (!same(t, b)) {
            merged.conflict = true;
            if (preferred == MergeSide::theirs) continue;
        }
        if (o) {
            merged.value[key] = *o;
        } else {
            merged.value.erase(key);
        }
    }
    return merged;
}

}  // namespace tavlen
