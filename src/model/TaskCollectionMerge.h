#pragma once

#include "base/Merged.h"
#include "model/TaskCollection.h"

namespace tavlen {

// The three-way merge of two versions of a task collection made from `base`: task by task
// by identifier (an addition, a change or a removal on one side is kept), and, for a task
// both changed, field by field; a field both changed differently, or a task one side
// changed and the other removed, is a conflict that `preferred` decides.
Merged<TaskCollection> mergeTaskCollections(const TaskCollection& base, const TaskCollection& ours,
                                            const TaskCollection& theirs, MergeSide preferred);

}  // namespace tavlen
