#include "base/Store.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

struct Counter {
    struct State {
        int count = 0;
        bool operator==(const State&) const = default;
    };
    struct Increment {
        bool operator==(const Increment&) const = default;
    };
    using Action = std::variant<Increment>;
    Effect<Action> reduce(State& state, const Action&) {
        ++state.count;
        return Effect<Action>::none();
    }
};

TEST(StoreTest, SendReduces) {
    testing::TestStore<Counter> store(Counter::State{});
    store.send(Counter::Increment{}, [](auto& s) { s.count = 1; });
}

}  // namespace
}  // namespace tavlen
