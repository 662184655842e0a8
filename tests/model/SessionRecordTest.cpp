/*
 * Tests SessionRecord and its parts. It checks the minute arithmetic of durationMinutes and
 * focusMinutes, the compact JSON form and its round trip, and the reading rules of SessionType,
 * SessionRecord and WorkActivity. The record and activity helpers build values with fixed ids and
 * texts, so each test changes only what it checks. Every reading failure must be a JsonError.
 */
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "model/SessionRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavlen {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// The record always has id 1, the title "Focus" and no task; the type defaults to free form.
SessionRecord record(Date start, std::optional<Date> end, SessionType type = SessionType::freeForm()) {
    return SessionRecord{.id = Uuid::fromInt(1),
                         .taskID = std::nullopt,
                         .taskTitle = "Focus",
                         .startTime = start,
                         .endTime = end,
                         .sessionType = type,
                         .activities = {}};
}

// The source identifier is "git:" followed by the id, so activities with different ids differ
// there too.
WorkActivity activity(std::uint64_t id, double timestamp) {
    return WorkActivity{.id = Uuid::fromInt(id),
                        .title = "Commit",
                        .detail = "fix: a/b",
                        .timestamp = Date(timestamp),
                        .sourceIdentifier = "git:" + std::to_string(id)};
}

TEST(SessionRecordTest, durationMinutes) {
    struct Case {
        double start;
        std::optional<double> end;
        double now;
        std::int64_t minutes;
    };
    const double nan = std::nan("");
    // Minutes are truncated: 36000 to 36119 is 119 seconds, which gives 1, and 36120 gives 2. The
    // result never drops below 1, even when the end comes before the start or a time is NaN. A
    // span beyond 64 bits clamps to int64 max, while the reversed span gives 1. A running record
    // measures up to now.
    const Case cases[] = {
        {36000, 36059, 0, 1},       {36000, 36119, 0, 1},         {36000, 36120, 0, 2},
        {36000, 39599, 0, 59},      {36000, 30000, 0, 1},         // end before start
        {36000, std::nullopt, 36090, 1}, {36000, std::nullopt, 36120, 2},  // running: grows with now
        {-1e300, 1e300, 0, int64Max},    {1e300, -1e300, 0, 1},   // beyond 64 bits
        {36000, nan, 0, 1},         {nan, std::nullopt, nan, 1},
    };
    for (const auto& c : cases) {
        // An absent end is printed as -1 in the trace.
        SCOPED_TRACE(testing::Message() << c.start << " to " << (c.end ? *c.end : -1) << " now " << c.now);
        const auto r = record(Date(c.start), c.end ? std::optional(Date(*c.end)) : std::nullopt);
        EXPECT_EQ(r.durationMinutes(Date(c.now)), c.minutes);
    }
}

TEST(SessionRecordTest, focusMinutesOfPomodoroIgnoresTheTimes) {
    // A 25-minute pomodoro spanning 40 minutes has 25 focus minutes but a duration of 40; for free
    // form both values come from the times.
    const auto pomodoro = record(Date(0), Date(40 * 60), SessionType::pomodoro(25, BreakType::shortBreak));
    EXPECT_EQ(pomodoro.focusMinutes(Date(0)), 25);
    EXPECT_EQ(pomodoro.durationMinutes(Date(0)), 40);
    const auto freeForm = record(Date(0), Date(40 * 60));
    EXPECT_EQ(freeForm.focusMinutes(Date(0)), 40);
    EXPECT_EQ(freeForm.durationMinutes(Date(0)), 40);
    EXPECT_FALSE(record(Date(0), std::nullopt).isCompleted());
    EXPECT_TRUE(freeForm.isCompleted());
}

TEST(SessionRecordTest, jsonFormLeavesAbsentFieldsOutAndRoundTrips) {
    const auto running = record(Date(100.25), std::nullopt);
    // The running record has no taskID and no endTime, and both keys are left out rather than
    // written as null.
    EXPECT_EQ(JsonText::compact(running.toJson()),
              R"({"id":"00000000-0000-0000-0000-000000000001","taskTitle":"Focus","startTime":100.25,)"
              R"("sessionType":{"freeForm":{}},"activities":[]})");
    EXPECT_EQ(SessionRecord::fromJson(running.toJson()), running);

    auto full = record(Date(-5), Date(1500), SessionType::pomodoro(25, BreakType::longBreak));
    full.taskID = Uuid::fromInt(9);
    full.activities = {activity(2, 10), activity(3, 20)};
    const auto text = JsonText::compact(full.toJson());
    // A long break is spelled "long", and the slash in detail is escaped as \/.
    EXPECT_NE(text.find(R"("sessionType":{"pomodoro":{"focusMinutes":25,"breakType":"long"}})"), std::string::npos);
    EXPECT_NE(text.find(R"("detail":"fix: a\/b")"), std::string::npos);
    // Parsing the text, not just reusing the Json value, checks that the \/ escape reads back as a
    // slash.
    EXPECT_EQ(SessionRecord::fromJson(JsonText::parse(text)), full);
}

TEST(SessionRecordTest, sessionTypeReading) {
    struct Case {
        const char* json;
        std::optional<SessionType> expected;  // none: fails
    };
    // Unknown keys inside the body or beside the type key are ignored. A free-form body may be any
    // object but not null or a string. A pomodoro body needs a numeric focusMinutes and a
    // breakType of "short" or "long".
    const Case cases[] = {
        {R"({"pomodoro":{"focusMinutes":50,"breakType":"long"}})", SessionType::pomodoro(50, BreakType::longBreak)},
        {R"({"pomodoro":{"focusMinutes":25,"breakType":"short","x":1},"note":"n"})",
         SessionType::pomodoro(25, BreakType::shortBreak)},
        {R"({"freeForm":{"anything":[1]}})", SessionType::freeForm()},
        {R"({"freeForm":{}})", SessionType::freeForm()},
        {R"({"freeForm":null})", std::nullopt},
        {R"({"freeForm":"x"})", std::nullopt},
        {R"("freeForm")", std::nullopt},
        {R"({"pomodoro":{"focusMinutes":25,"breakType":"medium"}})", std::nullopt},
        {R"({"pomodoro":{"focusMinutes":"25","breakType":"short"}})", std::nullopt},
        {R"({"pomodoro":{"breakType":"short"}})", std::nullopt},
        {R"({"pomodoro":[]})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto json = Json::parse(c.json);
        if (c.expected) {
            EXPECT_EQ(SessionType::fromJson(json), *c.expected);
        } else {
            EXPECT_THROW(SessionType::fromJson(json), JsonError);
        }
    }
    // Only the known type keys are counted, so having both, neither, or only an unknown key fails
    // with this exact message.
    for (const char* keys : {R"({"pomodoro":{"focusMinutes":25,"breakType":"short"},"freeForm":{}})", R"({})",
                             R"({"other":{}})"}) {
        SCOPED_TRACE(keys);
        try {
            SessionType::fromJson(Json::parse(keys));
            ADD_FAILURE() << "read";
        } catch (const JsonError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
}

TEST(SessionRecordTest, recordReadingRules) {
    // Starting from a valid record's JSON, each required key is removed in turn and reading must
    // fail.
    const Json base = record(Date(0), Date(60)).toJson();
    for (const char* key : {"id", "taskTitle", "startTime", "sessionType", "activities"}) {
        SCOPED_TRACE(key);
        Json json = base;
        json.erase(key);
        EXPECT_THROW(SessionRecord::fromJson(json), JsonError);
    }
    // Null stands for an absent optional, a lower-case hex id reads as the same Uuid as
    // fromInt(10), and an unknown key is ignored.
    Json lenient = base;
    lenient["taskID"] = nullptr;
    lenient["endTime"] = nullptr;
    lenient["id"] = "00000000-0000-0000-0000-00000000000a";
    lenient["later"] = true;
    const auto read = SessionRecord::fromJson(lenient);
    EXPECT_FALSE(read.taskID);
    EXPECT_FALSE(read.endTime);
    EXPECT_EQ(read.id, Uuid::fromInt(10));

    // Errors in nested values reach the record: a bad session type or an incomplete activity fails
    // the whole read.
    Json badType = base;
    badType["sessionType"] = Json::parse(R"({"pomodoro":{"focusMinutes":25,"breakType":"medium"}})");
    EXPECT_THROW(SessionRecord::fromJson(badType), JsonError);

    Json badActivity = base;
    auto incomplete = activity(2, 0).toJson();
    incomplete.erase("sourceIdentifier");
    badActivity["activities"] = Json::array({incomplete});
    EXPECT_THROW(SessionRecord::fromJson(badActivity), JsonError);
}

TEST(SessionRecordTest, activityFormHasAllFiveKeys) {
    const auto json = activity(7, 12.5).toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // The test fixes the key order that toJson writes, as well as the set of keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "detail", "timestamp", "sourceIdentifier"}));
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        Json missing = json;
        missing.erase(key);
        // All five keys are required; removing any one of them fails the read.
        EXPECT_THROW(WorkActivity::fromJson(missing), JsonError);
    }
    EXPECT_EQ(WorkActivity::fromJson(json), activity(7, 12.5));
}

}  // namespace
}  // namespace tavlen
