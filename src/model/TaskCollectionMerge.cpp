#include "model/TaskCollectionMerge.h"

#include "base/IdentifiedArrayMerge.h"
#include "base/JsonObjectMerge.h"
#include "model/JsonError.h"

namespace tavlen {
namespace {

// Field by field, through the task's JSON object, whose keys are its fields (an absent
// optional field is an absent key). Two tasks both added have no fields in common.
Merged<TavlenTask> mergeTasks(const TavlenTask* base, const TavlenTask& ours, const TavlenTask& theirs,
                              MergeSide preferred) {
    try {
        const auto merged =
            mergeJsonObjects(base ? base->toJson() : Json::object(), ours.toJson(), theirs.toJson(), preferred);
        return {TavlenTask::fromJson(merged.value), merged.conflict};
    } catch (const JsonError&) {
        // A field JSON cannot hold (a NaN progress): the task is one part.
        return base ? Merged<TavlenTask>::whole(*base, ours, theirs, preferred)
                    : Merged<TavlenTask>{preferred == MergeSide::ours ? ours : theirs, true};
    }
}

}  // namespace

Merged<TaskCollection> mergeTaskCollections(const TaskCollection& base, const TaskCollection& ours,
                                            const TaskCollection& theirs, MergeSide preferred) {
    return mergeIdentifiedArrays<TavlenTask>(base, ours, theirs, preferred, mergeTasks);
}

}  // namespace tavlen
