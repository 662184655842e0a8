/*
 * Tests three-way merges of a base with two changed versions. mergeIdentifiedArrays merges lists
 * of items keyed by id, with mergeItem settling an item both sides hold, and mergeJsonObjects
 * merges JSON values. Each table row runs with either side preferred. Rows without a conflict
 * expect the same result both times, and in rows with a conflict the preferred side wins.
 */
#include "base/IdentifiedArrayMerge.h"
#include "base/JsonObjectMerge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavlen {
namespace {

using nlohmann::json;

struct MergeItem {
    int id;
    std::string text;
    bool operator==(const MergeItem&) const = default;
};

using Items = IdentifiedArray<MergeItem>;

// "1a 2b": the items of id 1 with text "a" and of id 2 with text "b".
Items items(const std::string& written) {
    // Each word's first character is the id and the rest is the text, so ids are single digits; an
    // empty string gives no items. The optional from fromElements is dereferenced without a check,
    // and every table writes each id only once.
    std::vector<MergeItem> result;
    for (std::size_t at = 0; at < written.size();) {
        const auto end = written.find(' ', at);
        const auto word = written.substr(at, end == std::string::npos ? std::string::npos : end - at);
        result.push_back({word[0] - '0', word.substr(1)});
        at = end == std::string::npos ? written.size() : end + 1;
    }
    return *Items::fromElements(result);
}

std::string written(const Items& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : " ") + std::to_string(item.id) + item.text;
    return text;
}

Merged<MergeItem> mergeItem(const MergeItem* base, const MergeItem& ours, const MergeItem& theirs,
                            MergeSide preferred) {
    // With a base, Merged::whole decides. Without one, the item was added on both sides, so the
    // preferred version is taken with the second field set; the row for one item added differently
    // reports this as a conflict.
    return base ? Merged<MergeItem>::whole(*base, ours, theirs, preferred)
                : Merged<MergeItem>{preferred == MergeSide::ours ? ours : theirs, true};
}

// A case of the tables below, each version in the table's notation.
struct MergeCase {
    const char* what;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* oursPreferred;    // the merge when ours changed later
    const char* theirsPreferred;  // the merge when theirs did
    bool conflict;
};

TEST(IdentifiedArrayMergeTest, KeepsWhatEachSideAddedChangedOrRemovedAndThePreferredSideOfAConflict) {
    // A removal against a change is a conflict that the preferred side settles, so item 2 is
    // either dropped or kept as 2B. An added item keeps its place beside its neighbours: 5e stays
    // between 1a and 2b while 0z from theirs goes first.
    const MergeCase cases[] = {
        {"both added", "1a", "1a 2b", "1a 3c", "1a 2b 3c", "1a 2b 3c", false},
        {"many added on both sides", "", "1a 2b 3c", "4d 5e", "1a 2b 3c 4d 5e", "1a 2b 3c 4d 5e", false},
        {"ours changed, theirs added", "1a 2b", "1A 2b", "1a 2b 3c", "1A 2b 3c", "1A 2b 3c", false},
        {"theirs changed, ours added", "1a 2b", "1a 2b 3c", "1a 2B", "1a 2B 3c", "1a 2B 3c", false},
        {"different items changed", "1a 2b", "1A 2b", "1a 2B", "1A 2B", "1A 2B", false},
        {"the same change", "1a", "1A", "1A", "1A", "1A", false},
        {"the same addition", "", "1a", "1a", "1a", "1a", false},
        {"one item changed differently", "1a 2b", "1A 2b", "1x 2b", "1A 2b", "1x 2b", true},
        {"one item added differently", "", "1a", "1x", "1a", "1x", true},
        {"ours removed, theirs left", "1a 2b", "2b", "1a 2b 3c", "2b 3c", "2b 3c", false},
        {"theirs removed, ours left", "1a 2b", "1a 2b 3c", "2b", "2b 3c", "2b 3c", false},
        {"ours removed, theirs changed", "1a 2b", "1a", "1a 2B", "1a", "1a 2B", true},
        {"theirs removed, ours changed", "1a 2b", "1a 2B", "1a", "1a 2B", "1a", true},
        {"both removed", "1a 2b", "1a", "1a", "1a", "1a", false},
        {"ours added in the middle", "1a 2b", "1a 5e 2b", "0z 1a 2b", "0z 1a 5e 2b", "0z 1a 5e 2b", false},
        {"ours added first", "1a", "5e 1a", "1a 3c", "5e 1a 3c", "5e 1a 3c", false},
        {"ours added after one theirs removed", "1a 2b", "1a 2b 5e 6f", "1a", "1a 5e 6f", "1a 5e 6f", false},
        {"only ours changed", "1a", "1a 2b", "1a", "1a 2b", "1a 2b", false},
        {"only theirs changed", "1a", "1a", "2b", "2b", "2b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both preferences are run, so the non-conflicting rows show that the preference changes
        // nothing there.
        for (const auto preferred : {MergeSide::ours, MergeSide::theirs}) {
            const auto merged =
                mergeIdentifiedArrays<MergeItem>(items(c.base), items(c.ours), items(c.theirs), preferred, mergeItem);
            EXPECT_EQ(written(merged.value), preferred == MergeSide::ours ? c.oursPreferred : c.theirsPreferred);
            EXPECT_EQ(merged.conflict, c.conflict);
        }
    }
}

TEST(JsonObjectMergeTest, MergesKeyByKeyAndTheWholeOfAnythingElse) {
    // Keys merge independently, so a removal of one key and a change of another merge cleanly. A
    // removal against a change of the same key is a conflict. A base that is not an object is
    // replaced whole by the preferred side.
    const MergeCase cases[] = {
        {"different keys added", R"({"a":1})", R"({"a":1,"b":2})", R"({"a":1,"c":3})", R"({"a":1,"b":2,"c":3})",
         R"({"a":1,"b":2,"c":3})", false},
        {"one key changed on each side", R"({"a":1,"b":2})", R"({"a":5,"b":2})", R"({"a":1,"b":6})", R"({"a":5,"b":6})",
         R"({"a":5,"b":6})", false},
        {"ours removed a key", R"({"a":1,"b":2})", R"({"b":2})", R"({"a":1,"b":6})", R"({"b":6})", R"({"b":6})", false},
        {"theirs removed a key", R"({"a":1,"b":2})", R"({"a":1,"b":5})", R"({"a":1})", R"({"a":1,"b":5})", R"({"a":1})",
         true},
        {"one key changed differently", R"({"a":1,"b":2})", R"({"a":5,"b":2})", R"({"a":7,"b":3})", R"({"a":5,"b":3})",
         R"({"a":7,"b":3})", true},
        {"the same change", R"({"a":1})", R"({"a":5})", R"({"a":5})", R"({"a":5})", R"({"a":5})", false},
        {"a file that was no object", "[1]", R"({"a":1})", R"({"b":2})", R"({"a":1})", R"({"b":2})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto preferred : {MergeSide::ours, MergeSide::theirs}) {
            const auto merged =
                mergeJsonObjects(json::parse(c.base), json::parse(c.ours), json::parse(c.theirs), preferred);
            EXPECT_EQ(merged.value, json::parse(preferred == MergeSide::ours ? c.oursPreferred : c.theirsPreferred));
            EXPECT_EQ(merged.conflict, c.conflict);
        }
    }
}

}  // namespace
}  // namespace tavlen
