#pragma once

#include <utility>

namespace tavlen {

// Which of two versions made from one base keeps a part that both changed differently:
// the one changed later.
enum class MergeSide { ours, theirs };

// What a three-way merge of two versions of a value gives: every change either side made
// since their common base, and, where both changed one part differently, the preferred
// side's change. `conflict` tells that the other side lost one.
template <class T>
struct Merged {
    T value;
    bool conflict = false;

    // The merge of a value that has no parts of its own.
    static Merged whole(const T& base, const T& ours, const T& theirs, MergeSide preferred) {
        if (ours == base || ours == theirs) return {theirs, false};
        if (theirs == base) return {ours, false};
        return {preferred == MergeSide::ours ? ours : theirs, true};
    }
};

}  // namespace tavlen
