/*
 * Tests the task file format and the three-way merge. encodeTaskCollection writes its text
 * directly, and several tests hold that text, and its errors, to the bytes of taskCollectionToJson
 * dumped by JsonText::compact. decodeTaskCollection must read compact and indented forms alike and
 * reject the whole file on any bad element or repeated id. The merge test builds base, ours and
 * theirs from one base task and checks field-by-field merging and the conflict flag.
 */
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "model/TaskCollection.h"
#include "model/TaskCollectionMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace tavlen {
namespace {

TavlenTask task(std::uint64_t id, std::string title) {
    return TavlenTask{.id = Uuid::fromInt(id),
                      .title = std::move(title),
                      .type = TaskType::todo,
                      .status = TaskStatus::notStarted,
                      .progress = 0.5,
                      .notes = "",
                      .completionCriteria = ""};
}

// Dereferences the result of fromElements, so this helper assumes the given tasks build a valid
// collection.
TaskCollection collectionOf(std::vector<TavlenTask> tasks) { return *TaskCollection::fromElements(std::move(tasks)); }

TEST(TaskCollectionTest, writesCompactTextWithEscapedSlashesAndUtf8) {
    auto first = task(1, "a/b \u00fcber \U0001F600");
    first.obsidianPath = "Notes/Plan.md";
    const auto text = encodeTaskCollection(collectionOf({first, task(2, "second")}));
    // Slashes in titles and paths are written as \/, non-ASCII text as raw UTF-8, and obsidianPath
    // only when present, with keys in a fixed order.
    EXPECT_EQ(text,
              "[{\"id\":\"00000000-0000-0000-0000-000000000001\",\"title\":\"a\\/b \u00fcber \U0001F600\","
              "\"type\":\"todo\",\"status\":\"notStarted\",\"progress\":0.5,\"notes\":\"\","
              "\"completionCriteria\":\"\",\"obsidianPath\":\"Notes\\/Plan.md\"},"
              "{\"id\":\"00000000-0000-0000-0000-000000000002\",\"title\":\"second\",\"type\":\"todo\","
              "\"status\":\"notStarted\",\"progress\":0.5,\"notes\":\"\",\"completionCriteria\":\"\"}]");
    EXPECT_EQ(decodeTaskCollection(text), collectionOf({first, task(2, "second")}));
    // An empty collection writes as "[]".
    EXPECT_EQ(encodeTaskCollection(TaskCollection()), "[]");
}

TEST(TaskCollectionTest, compactAndIndentedSortedFormsReadToTheSameCollection) {
    const std::string compact =
        R"([{"id":"00000000-0000-0000-0000-000000000001","title":"One","type":"todo","status":"completed",)"
        R"("progress":1,"notes":"x","completionCriteria":"","completedAt":10.5,"obsidianPath":"A\/b.md"}])";
    // Indented, with sorted keys and " : " separators; reading must ignore layout and key order.
    const std::string indented = R"([
  {
    "completedAt" : 10.5,
    "completionCriteria" : "",
    "id" : "00000000-0000-0000-0000-000000000001",
    "notes" : "x",
    "obsidianPath" : "A\/b.md",
    "progress" : 1,
    "status" : "completed",
    "title" : "One",
    "type" : "todo"
  }
])";
    const auto fromCompact = decodeTaskCollection(compact);
    EXPECT_EQ(fromCompact, decodeTaskCollection(indented));
    ASSERT_EQ(fromCompact.size(), 1u);
    // The \/ escape reads back as a plain slash.
    EXPECT_EQ(fromCompact[0].obsidianPath, "A/b.md");
    EXPECT_EQ(fromCompact[0].completedAt, Date(10.5));
}

TEST(TaskCollectionTest, readingIsAllOrNothing) {
    const std::string good = R"({"id":"00000000-0000-0000-0000-000000000001","title":"One","type":"todo",)"
                             R"("status":"notStarted","progress":0,"notes":"","completionCriteria":""})";
    const std::string tenLowerCase = R"({"id":"00000000-0000-0000-0000-00000000000a","title":"Two",)"
                                        R"("type":"todo","status":"notStarted","progress":0,"notes":"",)"
                                        R"("completionCriteria":""})";
    struct Case {
        const char* name;
        std::string text;
    };
    // A truncated file, a non-array, one incomplete element, an unknown status, a repeated id, or
    // a number out of double range each make the whole decode throw, so no partial collection
    // comes back.
    const Case failing[] = {
        {"not JSON", "[" + good},
        {"not an array", good},
        {"one task fails", "[" + good + R"(,{"id":"00000000-0000-0000-0000-000000000002"}])"},
        {"status done", "[" + std::string(R"({"id":"00000000-0000-0000-0000-000000000002","title":"x",)"
                                          R"("type":"todo","status":"done","progress":0,"notes":"",)"
                                          R"("completionCriteria":""})") + "]"},
        {"shared id", "[" + good + "," + good + "]"},
        {"number overflow", R"([1e400])"},
    };
    for (const auto& testCase : failing) {
        SCOPED_TRACE(testCase.name);
        EXPECT_THROW(decodeTaskCollection(testCase.text), JsonError);
    }
    EXPECT_TRUE(decodeTaskCollection("[]").empty());
    // Different UUIDs are kept even when spelled in lower-case hex.
    EXPECT_EQ(decodeTaskCollection("[" + good + "," + tenLowerCase + "]").size(), 2u);
    // Ids compare as UUIDs, not as text: one upper- and one lower-case spelling collide.
    const std::string tenUpperCase = R"({"id":"00000000-0000-0000-0000-00000000000A","title":"Three",)"
                                    R"("type":"todo","status":"notStarted","progress":0,"notes":"",)"
                                    R"("completionCriteria":""})";
    EXPECT_THROW(decodeTaskCollection("[" + tenLowerCase + "," + tenUpperCase + "]"), JsonError);
}

TEST(TaskCollectionTest, invalidUtf8InATitleDoesNotLoseTheFile) {
    // 0xe9 on its own is not valid UTF-8. Writing replaces it with U+FFFD (EF BF BD), so the file
    // still reads back and only that byte of the title changes.
    const auto text = encodeTaskCollection(collectionOf({task(1, std::string("caf\xe9"))}));
    const auto read = decodeTaskCollection(text);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].title, "caf\xef\xbf\xbd");
}

// The file form is written straight to text; it must stay the bytes of the records' JSON
// values dumped compact, which is what the files have always held.
TEST(TaskCollectionTest, fileFormHasTheBytesOfTheRecordsJsonValuesDumped) {
    struct Case {
        const char* name;
        std::function<void(TavlenTask&)> change;
    };
    // Every byte from 0x00 to 0x1f plus DEL, so each control character's escape form is compared.
    const std::string everyControl = [] {
        std::string text;
        for (char c = 0; c < 0x20; ++c) text.push_back(c);
        return text + "\x7f";
    }();
    // Each case changes one task to reach a different branch of the writer: optional fields
    // present or absent, every kind of escape, ill-formed UTF-8, empty strings, and numbers at the
    // edges of their ranges.
    const std::vector<Case> cases = {
        {"no optional field", [](TavlenTask&) {}},
        {"every field",
         [](TavlenTask& t) {
             t.type = TaskType::notTodo;
             t.status = TaskStatus::completed;
             t.nextActionDate = Date(-12.5);
             t.obsidianPath = "Projects/Plan.md";
             t.obsidianLastKnownContent = "# Plan\n\n- [ ] step";
             t.customFocusDurationMin = 50;
             t.completedAt = Date(7.25e8);
         }},
        {"Japanese, emoji, combining mark, line separator",
         [](TavlenTask& t) { t.title = "\u8a2d\u8a08\u30ec\u30d3\u30e5\u30fc \U0001F600 e\u0301 \u2028 \ufeff"; }},
        {"control characters", [&](TavlenTask& t) { t.notes = everyControl; }},
        {"quotes, backslashes, slashes", [](TavlenTask& t) { t.completionCriteria = R"(say "done" \ a/b </script>)"; }},
        {"ill-formed UTF-8", [](TavlenTask& t) { t.title = "caf\xe9 \xe3\x81/ \xed\xa0\x80 \xc0\xaf \xff"; }},
        {"empty texts and an empty present path",
         [](TavlenTask& t) {
             t.title = "";
             t.obsidianPath = "";
             t.obsidianLastKnownContent = "";
         }},
        {"extreme numbers",
         [](TavlenTask& t) {
             // Negative zero, the int64 minimum, the largest double and the smallest subnormal
             // probe the number formatting at its limits.
             t.progress = -0.0;
             t.customFocusDurationMin = std::numeric_limits<std::int64_t>::min();
             t.nextActionDate = Date(std::numeric_limits<double>::max());
             t.completedAt = Date(std::numeric_limits<double>::denorm_min());
         }},
        {"more extreme numbers",
         [](TavlenTask& t) {
             // 1e21 and 1e-7 sit where the dump switches to exponent notation, and int64 max is
             // the other integer extreme.
             t.progress = 1e21;
             t.customFocusDurationMin = std::numeric_limits<std::int64_t>::max();
             t.nextActionDate = Date(-978307200.0005);
             t.completedAt = Date(1e-7);
         }},
        {"progress a third", [](TavlenTask& t) { t.progress = 1.0 / 3; }},
    };
    std::vector<TavlenTask> all;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        // Ids start at 1, so they never collide with the neighbours' 100 and 101.
        auto changed = task(index + 1, "Task");
        cases[index].change(changed);
        // Between two plain neighbours, so that the separators are checked as well.
        const auto tasks = collectionOf({task(100, "before"), changed, task(101, "after")});
        EXPECT_EQ(encodeTaskCollection(tasks), JsonText::compact(taskCollectionToJson(tasks)));
        all.push_back(changed);
    }
    // All the changed tasks together are checked once more as a single file.
    const auto tasks = collectionOf(all);
    EXPECT_EQ(encodeTaskCollection(tasks), JsonText::compact(taskCollectionToJson(tasks)));
}

TEST(TaskCollectionTest, aNumberJsonCannotHoldFailsTheFileFormAsItFailsTheJsonValues) {
    // Each change puts a non-finite value into a different field.
    const std::vector<std::function<void(TavlenTask&)>> changes = {
        [](TavlenTask& t) { t.progress = std::nan(""); },
        [](TavlenTask& t) { t.progress = -std::numeric_limits<double>::infinity(); },
        [](TavlenTask& t) { t.nextActionDate = Date(std::nan("")); },
        [](TavlenTask& t) { t.completedAt = Date(std::numeric_limits<double>::infinity()); },
    };
    for (std::size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        auto broken = task(2, "broken");
        changes[index](broken);
        const auto tasks = collectionOf({task(1, "fine"), broken});
        std::string expected;
        // The message from building the Json values is captured first; the text writer must then
        // fail with exactly the same message.
        try {
            taskCollectionToJson(tasks);
            ADD_FAILURE() << "the JSON values were built";
        } catch (const JsonError& error) {
            expected = error.what();
        }
        try {
            const auto text = encodeTaskCollection(tasks);
            ADD_FAILURE() << "written: " << text;
        } catch (const JsonError& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
}

// One task that both sides changed: each side's fields are kept, and a field both changed
// differently comes from the side that changed later.
TEST(TaskCollectionMergeTest, ATaskBothSidesChangedKeepsEachSidesFieldsAndTheLaterOfOneField) {
    using Change = std::function<void(TavlenTask&)>;
    struct Case {
        const char* what;
        Change ours;
        Change theirs;
        Change oursPreferred;    // the merged task when ours changed later
        Change theirsPreferred;  // when theirs did
        bool conflict;
    };
    // title, progress and both build Change functions; both applies two changes in order, so when
    // they touch the same field the second wins.
    const auto title = [](const char* text) { return [=](TavlenTask& t) { t.title = text; }; };
    const auto progress = [](double value) { return [=](TavlenTask& t) { t.progress = value; }; };
    const auto both = [](Change first, Change second) {
        return [=](TavlenTask& t) {
            first(t);
            second(t);
        };
    };
    const Change notes = [](TavlenTask& t) { t.notes = "memo"; };
    const Change linked = [](TavlenTask& t) { t.obsidianPath = "Plan.md"; };
    const Change unlinked = [](TavlenTask& t) { t.obsidianPath.reset(); };
    const Change focus = [](TavlenTask& t) { t.customFocusDurationMin = 50; };
    const Change nan = [](TavlenTask& t) { t.progress = std::numeric_limits<double>::quiet_NaN(); };
    // In "the same field differently", ours sets the title and notes while theirs sets the title
    // and focus. The merge keeps notes and focus and takes the title from the later side, and
    // flags a conflict. A path set on one side and cleared on the other is also a conflict. In
    // that case theirs' title is kept whatever the preferred side.
    const Case cases[] = {
        {"different fields", title("ours"), progress(0.75), both(title("ours"), progress(0.75)),
         both(title("ours"), progress(0.75)), false},
        {"an optional field set and another changed", linked, notes, both(linked, notes), both(linked, notes), false},
        {"the same field alike", title("same"), title("same"), title("same"), title("same"), false},
        {"the same field differently", both(title("ours"), notes), both(title("theirs"), focus),
         both(both(title("ours"), notes), focus), both(both(title("theirs"), notes), focus), true},
        {"an optional field set and cleared", linked, both(unlinked, title("theirs")), both(linked, title("theirs")),
         both(unlinked, title("theirs")), true},
        // JSON holds no NaN: that task is merged whole.
        {"a field JSON cannot hold", nan, title("theirs"), nan, title("theirs"), true},
    };
    // The base has a path, so linked changes it and unlinked clears it.
    auto base = task(1, "base");
    base.obsidianPath = "Old.md";
    const auto apply = [&](const Change& change) {
        auto changed = base;
        change(changed);
        return changed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice, once with each side as the one that changed later.
        for (const auto preferred : {MergeSide::ours, MergeSide::theirs}) {
            // Task 2 is the same on all three sides and must come through unchanged and second.
            const auto merged = mergeTaskCollections(collectionOf({base, task(2, "other")}),
                                                     collectionOf({apply(c.ours), task(2, "other")}),
                                                     collectionOf({apply(c.theirs), task(2, "other")}), preferred);
            const auto expected = apply(preferred == MergeSide::ours ? c.oursPreferred : c.theirsPreferred);
            ASSERT_EQ(merged.value.size(), 2u);
            EXPECT_EQ(merged.value[1], task(2, "other"));
            const auto& got = merged.value[0];
            // NaN never equals itself, so a NaN progress is checked with isnan and only the title
            // is compared besides it.
            if (std::isnan(expected.progress)) {
                EXPECT_TRUE(std::isnan(got.progress));
                EXPECT_EQ(got.title, expected.title);
            } else {
                EXPECT_EQ(got, expected);
            }
            EXPECT_EQ(merged.conflict, c.conflict);
        }
    }
}

}  // namespace
}  // namespace tavlen
