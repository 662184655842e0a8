/*
 * Tests how TavlenTask is written to and read from JSON. toJson writes the seven required keys in
 * a fixed order, plus each optional field that is set. fromJson ignores unknown keys but throws
 * JsonError for a missing required key, a wrong value type or an unknown enum text. Cases start
 * from minimalTaskJson or minimalTask, which describe the same task, and then change it.
 */
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "model/TavlenTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// This is the upper-case id form, which toJson emits even for an id that was read in lower case.
constexpr const char* idText = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

Json minimalTaskJson() {
    return Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"Write","type":"todo",
        "status":"notStarted","progress":0.25,"notes":"n","completionCriteria":""})");
}

TavlenTask minimalTask() {
    return TavlenTask{.id = *Uuid::parse(idText),
                      .title = "Write",
                      .type = TaskType::todo,
                      .status = TaskStatus::notStarted,
                      .progress = 0.25,
                      .notes = "n",
                      .completionCriteria = ""};
}

// No optional field is set, so none is written, not even as null. The order of the keys is checked
// as well.
TEST(TavlenTaskTest, taskWithoutOptionalFieldsIsWrittenWithExactlySevenKeys) {
    const Json json = minimalTask().toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "type", "status", "progress", "notes",
                                              "completionCriteria"}));
    EXPECT_EQ(json["id"], idText);
}

TEST(TavlenTaskTest, everyFieldSurvivesWritingAndReading) {
    TavlenTask task = minimalTask();
    task.type = TaskType::notTodo;
    task.status = TaskStatus::completed;
    task.progress = 1.7;  // not clamped
    task.nextActionDate = Date(-12.5);
    task.obsidianPath = "Projects/Plan.md";
    task.obsidianLastKnownContent = "# Plan\n\u00fcber";
    task.customFocusDurationMin = 50;
    task.completedAt = Date(0);
    // Goes through compact text and back, so negative fractional dates, non-ASCII content and
    // every optional field must survive both writing and parsing.
    const auto text = JsonText::compact(task.toJson());
    EXPECT_EQ(TavlenTask::fromJson(JsonText::parse(text)), task);
}

struct ReadCase {
    const char* name;
    std::string change;  // merged into the minimal task; a null value removes the key
    bool reads;
};

TEST(TavlenTaskTest, readingRules) {
    const std::vector<ReadCase> cases = {
        {"unknown key ignored", R"({"addedLater":[1,2]})", true},
        {"null optional", R"({"completedAt":null,"obsidianPath":null})", true},
        {"lower-case id", R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})", true},
        {"integer progress", R"({"progress":1})", true},
        {"integral float minutes", R"({"customFocusDurationMin":25.0})", true},
        {"status done", R"({"status":"done"})", false},
        {"type in other case", R"({"type":"Todo"})", false},
        {"id not a uuid", R"({"id":"6F9619FF8B86D011B42D00C04FC964FF"})", false},
        {"progress as text", R"({"progress":"0.5"})", false},
        {"progress as boolean", R"({"progress":true})", false},
        {"title as number", R"({"title":5})", false},
        {"fractional minutes", R"({"customFocusDurationMin":2.5})", false},
        {"minutes beyond 64 bits", R"({"customFocusDurationMin":9223372036854775808})", false},
        {"date as text", R"({"completedAt":"2024-01-01"})", false},
        {"required null", R"({"notes":null})", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Json json = minimalTaskJson();
        json.merge_patch(Json::parse(testCase.change));
        // Accepted: unknown keys, nulls for optional keys, lower-case ids, and whole numbers
        // written as integers or floats. Refused: fractional minutes or minutes of 2^63, text or
        // booleans where numbers belong, ids without hyphens, enum texts in another case, and null
        // for a required key.
        if (testCase.reads) {
            EXPECT_NO_THROW(TavlenTask::fromJson(json));
        } else {
            EXPECT_THROW(TavlenTask::fromJson(json), JsonError);
        }
    }
}

TEST(TavlenTaskTest, eachRequiredKeyIsRequired) {
    for (const char* key : {"id", "title", "type", "status", "progress", "notes", "completionCriteria"}) {
        SCOPED_TRACE(key);
        Json json = minimalTaskJson();
        json.erase(key);
        EXPECT_THROW(TavlenTask::fromJson(json), JsonError);
    }
    // A document that is not an object fails as well.
    EXPECT_THROW(TavlenTask::fromJson(Json::array()), JsonError);
}

TEST(TavlenTaskTest, readValuesAndWhatIsWrittenBack) {
    Json json = minimalTaskJson();
    json.merge_patch(Json::parse(R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","type":"notTodo",
        "status":"inProgress","completedAt":null,"nextActionDate":-3600.5,"extra":1})"));
    const auto task = TavlenTask::fromJson(json);
    EXPECT_EQ(task.type, TaskType::notTodo);
    EXPECT_EQ(task.status, TaskStatus::inProgress);
    EXPECT_FALSE(task.completedAt);
    EXPECT_EQ(task.nextActionDate, Date(-3600.5));
    const Json written = task.toJson();
    EXPECT_EQ(written["id"], idText);
    EXPECT_FALSE(written.contains("completedAt"));
    EXPECT_FALSE(written.contains("extra"));
    // Eight keys: the seven required ones plus nextActionDate. The null completedAt and the
    // unknown extra key are not written back.
    EXPECT_EQ(written.size(), 8u);
}

TEST(TavlenTaskTest, statusTextsReadBackToTheSameCase) {
    for (auto status : {TaskStatus::notStarted, TaskStatus::inProgress, TaskStatus::completed}) {
        // Each enum's text reads back as the same case, while "done" is not a status text at all.
        EXPECT_EQ(parseTaskStatus(toText(status)), status);
    }
    for (auto type : {TaskType::todo, TaskType::notTodo}) EXPECT_EQ(parseTaskType(toText(type)), type);
    EXPECT_FALSE(parseTaskStatus("done"));
}

TEST(TavlenTaskTest, numbersJsonCannotHoldAreRefusedInsteadOfWrittenAsNull) {
    TavlenTask task = minimalTask();
    // nlohmann would write NaN or infinity as null, which would not read back as a number, so
    // toJson throws instead.
    task.progress = std::nan("");
    EXPECT_THROW(task.toJson(), JsonError);
    task = minimalTask();
    task.completedAt = Date(std::numeric_limits<double>::infinity());
    EXPECT_THROW(task.toJson(), JsonError);
}

}  // namespace
}  // namespace tavlen
