#include "model/JsonError.h"
#include "model/TaskCollection.h"

#include <gtest/gtest.h>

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

TaskCollection collectionOf(std::vector<TavlenTask> tasks) { return *TaskCollection::fromElements(std::move(tasks)); }

TEST(TaskCollectionTest, writesCompactTextWithEscapedSlashesAndUtf8) {
    auto first = task(1, "a/b \u00fcber \U0001F600");
    first.obsidianPath = "Notes/Plan.md";
    const auto text = encodeTaskCollection(collectionOf({first, task(2, "second")}));
    EXPECT_EQ(text,
              "[{\"id\":\"00000000-0000-0000-0000-000000000001\",\"title\":\"a\\/b \u00fcber \U0001F600\","
              "\"type\":\"todo\",\"status\":\"notStarted\",\"progress\":0.5,\"notes\":\"\","
              "\"completionCriteria\":\"\",\"obsidianPath\":\"Notes\\/Plan.md\"},"
              "{\"id\":\"00000000-0000-0000-0000-000000000002\",\"title\":\"second\",\"type\":\"todo\","
              "\"status\":\"notStarted\",\"progress\":0.5,\"notes\":\"\",\"completionCriteria\":\"\"}]");
    EXPECT_EQ(decodeTaskCollection(text), collectionOf({first, task(2, "second")}));
    EXPECT_EQ(encodeTaskCollection(TaskCollection()), "[]");
}

TEST(TaskCollectionTest, compactAndIndentedSortedFormsReadToTheSameCollection) {
    const std::string compact =
        R"([{"id":"00000000-0000-0000-0000-000000000001","title":"One","type":"todo","status":"completed",)"
        R"("progress":1,"notes":"x","completionCriteria":"","completedAt":10.5,"obsidianPath":"A\/b.md"}])";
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
    EXPECT_EQ(decodeTaskCollection("[" + good + "," + tenLowerCase + "]").size(), 2u);
    // Ids compare as UUIDs, not as text: one upper- and one lower-case spelling collide.
    const std::string tenUpperCase = R"({"id":"00000000-0000-0000-0000-00000000000A","title":"Three",)"
                                    R"("type":"todo","status":"notStarted","progress":0,"notes":"",)"
                                    R"("completionCriteria":""})";
    EXPECT_THROW(decodeTaskCollection("[" + tenLowerCase + "," + tenUpperCase + "]"), JsonError);
}

TEST(TaskCollectionTest, invalidUtf8InATitleDoesNotLoseTheFile) {
    const auto text = encodeTaskCollection(collectionOf({task(1, std::string("caf\xe9"))}));
    const auto read = decodeTaskCollection(text);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].title, "caf\xef\xbf\xbd");
}

}  // namespace
}  // namespace tavlen
