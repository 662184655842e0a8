#include "base/IdentifiedArray.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

struct Item {
    int id;
    std::string name;
    bool operator==(const Item&) const = default;
};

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
    EXPECT_TRUE(items.insert({0, "first"}, 0));
    EXPECT_EQ(items.remove(2)->name, "B");
    EXPECT_EQ(names(items), (std::vector<std::string>{"first", "a", "c"}));
    EXPECT_EQ(items.indexOf(3), 2u);
    EXPECT_EQ(items.find(2), nullptr);
    // A string, not a literal: assigning "C" trips a false -Wrestrict of GCC 12 at -O3.
    EXPECT_TRUE(items.mutate(3, [](Item& item) { item.name = std::string("C"); }));
    EXPECT_EQ(items.find(3)->name, "C");
    EXPECT_EQ(items.removeAll([](const Item& item) { return item.id < 2; }), 2u);
    EXPECT_EQ(names(items), std::vector<std::string>{"C"});
    EXPECT_EQ(items.indexOf(3), 0u);
}

TEST(IdentifiedArrayTest, ElementsWithADuplicateIdentifierAreRefusedAsAWhole) {
    EXPECT_FALSE(IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}, {1, "c"}}));
    auto items = IdentifiedArray<Item>::fromElements({{1, "a"}, {2, "b"}});
    ASSERT_TRUE(items);
    EXPECT_EQ(items->indexOf(2), 1u);
}

}  // namespace
}  // namespace tavlen
