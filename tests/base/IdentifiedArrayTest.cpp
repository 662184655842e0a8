/*
 * Tests IdentifiedArray, an ordered collection keyed by each element's id, with lookup by id and
 * edits by id or position. Copies share unchanged elements with the original. The tests compare
 * element addresses to show which elements a change leaves shared, and check that the original's
 * contents and index stay intact. A long collection is also checked step by step against a plain
 * vector given the same edits.
 */
#include "base/IdentifiedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// The defaulted equality compares both id and name. It serves the collection comparisons and
// std::equal against the model.
struct Item {
    int id;
    std::string name;
    bool operator==(const Item&) const = default;
};

// Names in iteration order, used to check where elements were placed.
std::vector<std::string> names(const IdentifiedArray<Item>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.name);
    return result;
}

TEST(IdentifiedArrayTest, KeepsOneElementPerIdentifierInPlacementOrder) {
    IdentifiedArray<Item> items;
    EXPECT_TRUE(items.append({1, "a"}));
    EXPECT_TRUE(items.append({2, "b"}));
    EXPECT_FALSE(items.append({1, "again"}));  // present: unchanged
    items.upsert({2, "B"});                    // replaced in its place
    items.upsert({3, "c"});                    // absent: appended
    EXPECT_EQ(names(items), (std::vector<std::string>{"a", "B", "c"}));
    // Inserting at 0 gives first, a, B, c. Removing id 2 returns B and leaves first, a, c, so id 3
    // sits at index 2.
    EXPECT_TRUE(items.insert({0, "first"}, 0));
    EXPECT_EQ(items.remove(2)->name, "B");
    EXPECT_EQ(names(items), (std::vector<std::string>{"first", "a", "c"}));
    EXPECT_EQ(items.indexOf(3), 2u);
    EXPECT_EQ(items.find(2), nullptr);
    // A string, not a literal: assigning "C" trips a false -Wrestrict of GCC 12 at -O3.
    EXPECT_TRUE(items.mutate(3, [](Item& item) { item.name = std::string("C"); }));
    EXPECT_EQ(items.find(3)->name, "C");
    // Ids 0 and 1 are below 2, so two elements go and only C remains, now at index 0.
    EXPECT_EQ(items.removeAll([](const Item& item) { return item.id < 2; }), 2u);
    EXPECT_EQ(names(items), std::vector<std::string>{"C"});
    EXPECT_EQ(items.indexOf(3), 0u);
}

TEST(IdentifiedArrayTest, ElementsWithADuplicateIdentifierAreRefusedAsAWhole) {
    // One clash makes the whole result empty; the first of the duplicates is not kept either.
    EXPECT_FALSE(IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}, {1, "c"}}));
    auto items = IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}});
    ASSERT_TRUE(items);
    EXPECT_EQ(items->indexOf(2), 1u);
}

TEST(IdentifiedArrayTest, CopiesShareTheElementsThatNoChangeTouched) {
    auto original = *IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}, {3, "c"}});
    // The original's element addresses, compared with each changed copy's to see which elements
    // are still shared.
    const Item* first = &original[0];
    const Item* second = &original[1];
    const Item* third = &original[2];

    struct Case {
        const char* change;
        std::function<void(IdentifiedArray<Item>&)> apply;
        std::vector<std::string> names;
        std::vector<const Item*> kept;  // the original's elements the copy still holds, in order
    };
    // mutate and upsert replace only the element they change, remove drops one element, and append
    // and insert keep all three originals.
    const std::vector<Case> cases{
        {"mutate", [](auto& items) { items.mutate(2, [](Item& item) { item.name = std::string("B"); }); },
         {"a", "B", "c"}, {first, third}},
        {"upsert", [](auto& items) { items.upsert({1, "A"}); }, {"A", "b", "c"}, {second, third}},
        {"append", [](auto& items) { items.append({4, "d"}); }, {"a", "b", "c", "d"}, {first, second, third}},
        {"remove", [](auto& items) { items.remove(1); }, {"b", "c"}, {second, third}},
        {"insert", [](auto& items) { items.insert({0, "z"}, 1); }, {"a", "z", "b", "c"}, {first, second, third}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh copy per case, so every change starts from the fully shared state.
        auto copy = original;
        c.apply(copy);
        EXPECT_EQ(names(copy), c.names);
        std::vector<const Item*> kept;
        for (const auto& item : copy) {
            if (&item == first || &item == second || &item == third) kept.push_back(&item);
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_FALSE(copy == original);
        // The original is untouched, and its index still finds what it holds.
        EXPECT_EQ(names(original), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(original.find(2), second);
        EXPECT_EQ(original.find(4), nullptr);
        EXPECT_EQ(original.indexOf(3), 2u);
        // Every element the copy holds, shared or new, is found at its own address.
        for (const auto& item : copy) EXPECT_EQ(copy.find(item.id), &item);
    }
    // Equal values compare equal whether shared or not.
    auto rebuilt = *IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}, {3, "c"}});
    EXPECT_TRUE(rebuilt == original);
}

TEST(IdentifiedArrayTest, ALongCollectionFollowsEveryChangeLikeAPlainList) {
    std::vector<Item> model;
    for (int i = 0; i < 200; ++i) model.push_back({i, "item " + std::to_string(i)});
    auto items = *IdentifiedArray<Item>::fromElements(model);
    const auto original = items;
    // Id 190 is no multiple of 3 and no step edits it, so its element can stay shared through
    // every step.
    const Item* untouched = &original[190];

    struct Step {
        const char* change;
        std::function<void(IdentifiedArray<Item>&)> apply;
        std::function<void(std::vector<Item>&)> expect;
    };
    // Finds an id in the model vector; the steps use it only for ids still present.
    const auto at = [](std::vector<Item>& list, int id) {
        return std::find_if(list.begin(), list.end(), [&](const Item& item) { return item.id == id; });
    };
    const std::vector<Step> steps{
        {"mutate in a later run", [](auto& list) { list.mutate(130, [](Item& item) { item.name = std::string("x"); }); },
         [&](auto& list) { at(list, 130)->name = "x"; }},
        {"append past a full run", [](auto& list) { list.append({500, "new"}); },
         [](auto& list) { list.push_back({500, "new"}); }},
        {"remove early", [](auto& list) { list.remove(5); }, [&](auto& list) { list.erase(at(list, 5)); }},
        {"insert between runs", [](auto& list) { list.insert({600, "in"}, 64); },
         [](auto& list) { list.insert(list.begin() + 64, {600, "in"}); }},
        {"upsert", [](auto& list) { list.upsert({70, "y"}); }, [&](auto& list) { at(list, 70)->name = "y"; }},
        {"remove many", [](auto& list) { list.removeAll([](const Item& item) { return item.id % 3 == 0; }); },
         [](auto& list) { std::erase_if(list, [](const Item& item) { return item.id % 3 == 0; }); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply(items);
        step.expect(model);
        ASSERT_EQ(items.size(), model.size());
        EXPECT_TRUE(std::equal(items.begin(), items.end(), model.begin(), model.end()));
        // indexOf must follow every shift, so it is checked at each position.
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(items.indexOf(model[i].id), i);
        // A collection built afresh from the model must compare equal to the edited one.
        EXPECT_TRUE(items == *IdentifiedArray<Item>::fromElements(model));
    }
    // The copy taken first saw none of it.
    EXPECT_EQ(original.size(), 200u);
    EXPECT_EQ(original.find(130)->name, "item 130");
    // Even after all the edits, items still holds the very element that the first copy holds.
    EXPECT_EQ(items.find(190), untouched);
}

}  // namespace
}  // namespace tavlen
