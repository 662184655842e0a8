// Actions per second through a root store that composes five child features, against a
// plain loop of function calls making the same state changes.
#include "base/Compose.h"
#include "base/ManualExecutor.h"
#include "base/Store.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace tavlen;

// One feature of the root store: its reducer changes its state in place and returns no effect, so
// the store bench measures dispatch, composition and observation rather than effect work.
struct Child {
    struct State {
        long long count = 0;
        std::string label;
        // The counts most recently reached, at most eight of them, oldest first; after count 9 it
        // holds 2 through 9.
        std::vector<int> recent;
        bool operator==(const State&) const = default;
    };
    struct Increment {};
    struct Rename {
        std::string label;
    };
    using Action = std::variant<Increment, Rename>;

    // The variant has only two alternatives, so anything that is not Increment is taken as Rename.
    Effect<Action> reduce(State& state, const Action& action) {
        if (std::holds_alternative<Increment>(action)) {
            ++state.count;
            // Once the vector holds eight, the oldest entry is dropped before the push, so it
            // never grows past eight; the erase shifts the other seven down.
            if (state.recent.size() == 8) state.recent.erase(state.recent.begin());
            state.recent.push_back(static_cast<int>(state.count));
        } else {
            state.label = std::get<Rename>(action).label;
        }
        return Effect<Action>::none();
    }
};

// Five children of one type, each reached through its own wrapper action, so that every root
// action is meant for one child's slice of state.
struct Root {
    struct State {
        Child::State a, b, c, d, e;
        bool operator==(const State&) const = default;
    };
    struct A { Child::Action action; };
    struct B { Child::Action action; };
    struct C { Child::Action action; };
    struct D { Child::Action action; };
    struct E { Child::Action action; };
    using Action = std::variant<A, B, C, D, E>;
    Child a, b, c, d, e;

    // All five children are asked on every action, and their five effects are merged into one.
    Effect<Action> reduce(State& state, const Action& action) {
        return Effect<Action>::merge(reduceChild<A>(a, state.a, action), reduceChild<B>(b, state.b, action),
                                     reduceChild<C>(c, state.c, action), reduceChild<D>(d, state.d, action),
                                     reduceChild<E>(e, state.e, action));
    }
};

// The action for step i: wrappers go round the children by i % 5, and every tenth step (i % 10 ==
// 9) renames instead of incrementing. Those steps always give i % 5 == 4, so every rename goes to
// E; i = 9 gives E{Rename{"task 9"}}, and i = 19 gives E{Rename{"task 19"}}.
Root::Action action(std::size_t i) {
    const Child::Action child = i % 10 == 9 ? Child::Action{Child::Rename{"task " + std::to_string(i)}}
                                            : Child::Action{Child::Increment{}};
    switch (i % 5) {
        case 0: return Root::A{child};
        case 1: return Root::B{child};
        case 2: return Root::C{child};
        case 3: return Root::D{child};
        default: return Root::E{child};
    }
}

void BM_RootStoreWithFiveChildren(benchmark::State& bench) {
    StoreOptions options;
    options.executor = std::make_shared<ManualExecutor>();
    Store<Root> store(Root::State{}, Root{}, std::move(options));
    int observed = 0;
    // The observer watches c's count, which grows on every fifth action (i % 5 == 2), and is held
    // in a local until the function returns; `observed` counts how often the callback runs.
    auto observing = store.scoped().observe([](const Root::State& s) { return s.c.count; },
                                            [&](const long long&) { ++observed; });
    std::size_t i = 0;
    for (auto _ : bench) {
        store.send(action(i++));
    }
    // The state and the observer count are both fed to DoNotOptimize, so the work that produced
    // them cannot be dropped.
    benchmark::DoNotOptimize(store.state().a.count + observed);
    // Each iteration sends one action, so items per second is actions per second.
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
}
BENCHMARK(BM_RootStoreWithFiveChildren);

// The baseline: the same state changes as direct calls, no store, no effects, no observers.
void BM_PlainFunctionCalls(benchmark::State& bench) {
    Root::State state;
    std::size_t i = 0;
    for (auto _ : bench) {
        const auto a = action(i++);
        // The wrapper type picks the target slice at compile time, and the same update as
        // Child::reduce follows.
        std::visit(
            [&](const auto& c) {
                Child::State* target = nullptr;
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Root::A>) target = &state.a;
                if constexpr (std::is_same_v<T, Root::B>) target = &state.b;
                if constexpr (std::is_same_v<T, Root::C>) target = &state.c;
                if constexpr (std::is_same_v<T, Root::D>) target = &state.d;
                if constexpr (std::is_same_v<T, Root::E>) target = &state.e;
                if (std::holds_alternative<Child::Increment>(c.action)) {
                    ++target->count;
                    if (target->recent.size() == 8) target->recent.erase(target->recent.begin());
                    target->recent.push_back(static_cast<int>(target->count));
                } else {
                    target->label = std::get<Child::Rename>(c.action).label;
                }
            },
            a);
        // The state is written in memory on every iteration, so the loop's changes cannot be
        // folded away.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(state.a.count);
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
}
BENCHMARK(BM_PlainFunctionCalls);

}  // namespace

BENCHMARK_MAIN();
