#include "base/Shared.h"
#include "support/AnotherHolder.h"
#include "support/TestStore.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlen {
namespace {

// A shelf of books in a shared value, a shared visit count, and a plain field.
struct Shelf {
    struct State {
        Shared<std::vector<std::string>> books = Shared<std::vector<std::string>>::inMemory("books", {});
        Shared<int> visits = Shared<int>::inMemory("visits", 0);
        int moves = 0;
        bool operator==(const State&) const = default;
    };
    struct Add {
        std::string title;
        bool operator==(const Add&) const = default;
    };
    // Adds a book later, from an effect.
    struct Order {
        std::string title;
        bool operator==(const Order&) const = default;
    };
    struct Move {
        bool operator==(const Move&) const = default;
    };
    using Action = std::variant<Add, Order, Move>;

    Effect<Action> reduce(State& state, const Action& action) {
        if (const auto* add = std::get_if<Add>(&action)) {
            state.books.withLock([&](auto& books) { books.push_back(add->title); });
        } else if (const auto* order = std::get_if<Order>(&action)) {
            return Effect<Action>::send(Add{order->title});
        } else {
            ++state.moves;
            state.visits.withLock([](int& visits) { ++visits; });
        }
        return Effect<Action>::none();
    }
};

using ShelfStore = testing::TestStore<Shelf>;

// The messages of the failures `body` reports.
template <class Body>
std::vector<std::string> failuresOf(Body body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        body();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

TEST(TestStoreSharedValuesTest, AStatedChangeIsMadeOnACopyThatTheActionCannotReach) {
    ShelfStore store(Shelf::State{});
    // Stated on a copy of the list, the push happens once: the store's list is not touched.
    store.send(Shelf::Add{"Emma"}, [](auto& s) { s.books.withLock([](auto& books) { books.push_back("Emma"); }); });
    EXPECT_EQ(store.state().books.get(), std::vector<std::string>{"Emma"});
    // A change between actions (another holder, another process) is not the next action's.
    testing::anotherHolder(store.state().books).set({"Emma", "Persuasion"});
    store.send(Shelf::Order{"Sanditon"});
    store.receive(Shelf::Add{"Sanditon"}, [](auto& s) { s.books.set({"Emma", "Persuasion", "Sanditon"}); });
}

TEST(TestStoreSharedValuesTest, AnUnstatedChangeOfASharedValueFailsAndNamesIt) {
    const auto sent = failuresOf([] {
        ShelfStore store(Shelf::State{});
        store.send(Shelf::Add{"Emma"});
    });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("shared value books\n    expected: []\n    actual:   [\n      \"Emma\"\n    ]"),
              std::string::npos)
        << sent[0];
    EXPECT_EQ(sent[0].find("visits"), std::string::npos) << sent[0];
    // Only the shared value differs: the whole states are not dumped.
    EXPECT_EQ(sent[0].find("\n  expected:"), std::string::npos) << sent[0];

    // The same for an action an effect delivers.
    const auto received = failuresOf([] {
        ShelfStore store(Shelf::State{});
        store.send(Shelf::Order{"Emma"});
        store.receive(Shelf::Add{"Emma"});
    });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].find("shared value books"), std::string::npos) << received[0];
}

TEST(TestStoreSharedValuesTest, APlainFieldThatDiffersBesideASharedValueIsReportedToo) {
    const auto failures = failuresOf([] {
        ShelfStore store(Shelf::State{});
        store.send(Shelf::Move{}, [](auto& s) { s.visits.set(1); });
        store.send(Shelf::Move{});
    });
    ASSERT_EQ(failures.size(), 2u);
    // The visit was stated, the move was not: the whole states show it.
    EXPECT_EQ(failures[0].find("shared value"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\n  expected:"), std::string::npos) << failures[0];
    // Neither was stated: both are reported.
    EXPECT_NE(failures[1].find("shared value visits\n    expected: 1\n    actual:   2"), std::string::npos)
        << failures[1];
    EXPECT_NE(failures[1].find("\n  expected:"), std::string::npos) << failures[1];
}

}  // namespace
}  // namespace tavlen
