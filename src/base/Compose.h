#pragma once

#include "base/Effect.h"

#include <variant>

namespace tavlen {

// A parent embeds a child's actions in one case of its own variant: a struct whose
// only member is `action`, the child's action.

template <class Case, class ParentAction, class ChildAction>
ParentAction embed(ChildAction action) {
    return ParentAction{Case{std::move(action)}};
}

// The child's action when `action` holds `Case`, else null.
template <class Case, class ParentAction>
auto extract(const ParentAction& action) -> const decltype(Case::action)* {
    const auto* found = std::get_if<Case>(&action);
    return found ? &found->action : nullptr;
}

// Runs `child` on `childState` when `action` holds `Case`, and maps the child's effect
// into the parent's action type.
template <class Case, class ParentAction, class ChildReducer>
Effect<ParentAction> reduceChild(ChildReducer& child, typename ChildReducer::State& childState,
                                 const ParentAction& action) {
    const auto* childAction = extract<Case>(action);
    if (!childAction) return Effect<ParentAction>::none();
    return child.reduce(childState, *childAction)
        .template map<ParentAction>([](typename ChildReducer::Action a) { return ParentAction{Case{std::move(a)}}; });
}

}  // namespace tavlen
