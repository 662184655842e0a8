// The work-session tools of `tavlen --mcp`, over real pipes, on real session files.
#include "McpChild.h"
#include "McpHome.h"
#include "McpInProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Each record gets a random id. The defaults give a free-form session with no task, so only title
// and times vary between tests.
SessionRecord session(const std::string& title, Date start, std::optional<Date> end,
                      SessionType type = SessionType::freeForm(), std::optional<Uuid> taskID = std::nullopt) {
    SessionRecord record;
    record.id = Uuid::random();
    record.taskID = taskID;
    record.taskTitle = title;
    record.startTime = start;
    record.endTime = end;
    record.sessionType = type;
    return record;
}

// Each activity gets a random id. `source` is the identifier the update tool compares to tell
// activities apart.
WorkActivity activity(const std::string& title, const std::string& detail, Date timestamp, const std::string& source) {
    return WorkActivity{Uuid::random(), title, detail, timestamp, source};
}

// The JSON form of one activity with the three members these tests supply; "detail" is left out.
json item(const std::string& title, const std::string& timestamp, const std::string& source) {
    return {{"title", title}, {"timestamp", timestamp}, {"source_identifier", source}};
}

// The date must be a plain YYYY-MM-DD string; other layouts, a time part or a number all give
// "date is required", and that check comes before the one on activities. Activities must be a
// non-empty array. When no element is usable (no source, not an object, an unreadable time,
// fractional seconds, a non-string title), the answer says no activity is valid.
TEST(MCPWorkSessionTools, UpdateWorkHistoryRefusesWhatItCannotUse) {
    McpHome home;
    McpChild server;
    const struct {
        json arguments;
        const char* text;
    } cases[] = {
        {json::object(), "error: date is required"},
        {{{"activities", json::array({item("a", "2024-05-01", "x")})}}, "error: date is required"},
        {{{"date", "05/01/2024"}, {"activities", json::array({item("a", "2024-05-01", "x")})}},
         "error: date is required"},
        {{{"date", "2024-05-01 09:30:00"}, {"activities", json::array({item("a", "2024-05-01", "x")})}},
         "error: date is required"},
        {{{"date", 20240501}}, "error: date is required"},
        {{{"date", "2024-05-01"}}, "error: activities is required"},
        {{{"date", "2024-05-01"}, {"activities", json::array()}}, "error: activities is required"},
        {{{"date", "2024-05-01"}, {"activities", "commit"}}, "error: activities is required"},
        {{{"date", "2024-05-01"},
          {"activities", json::array({json{{"title", "a"}, {"timestamp", "2024-05-01"}}, 5, "text",
                                      item("a", "yesterday", "x"), item("a", "2024-05-01T09:30:00.5Z", "x"),
                                      json{{"title", 1}, {"timestamp", "2024-05-01"}, {"source_identifier", "x"}}})}},
         "有効なアクティビティがありません。"},
    };
    for (const auto& testCase : cases) EXPECT_EQ(server.call("update_work_history", testCase.arguments), testCase.text);
    // No refusal leaves a sessions file behind.
    EXPECT_FALSE(std::filesystem::exists(home.sessionsFile()));
}

// A note's name with "が" may come whole (NFC, as most programs write it) or as "か" and a
// combining mark (NFD, as some file systems keep names): one source either way.
TEST(MCPWorkSessionTools, UpdateWorkHistoryKnowsASourceInEitherNormalForm) {
    McpHome home;
    // Both spellings, composed and decomposed, are kept as UTF-8 escapes so the source bytes
    // differ.
    const std::string composed = "notes/\u304C.md";
    const std::string decomposed = "notes/\u304B\u3099.md";
    auto stored = session("Morning", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 10));
    stored.activities = {activity("Filed", "", berlin(2024, 5, 1, 9, 10), composed)};
    home.writeSessions({stored});

    McpChild server;
    // "Again" matches the stored composed source after normalizing and is skipped. "Other" names か
    // without the mark, a different source, so one of the two is added.
    EXPECT_EQ(
        server.call("update_work_history",
                    {{"date", "2024-05-01"},
                     {"activities", json::array({item("Again", "2024-05-01T09:20:00+02:00", decomposed),
                                                 item("Other", "2024-05-01T09:30:00+02:00", "notes/\u304B.md")})}}),
        "2024-05-01 に 1 件のアクティビティを追加しました（2件中）");
    const auto records = home.readSessions();
    // The added activity is filed into the existing 09:00–10:00 session rather than a new one.
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].activities.size(), 2u);
    EXPECT_EQ(records[0].activities[1].title, "Other");
}

TEST(MCPWorkSessionTools, UpdateWorkHistoryFilesActivitiesIntoTheDay) {
    McpHome home;
    // Ends at 09:30 and comes before "Review" in the file. "Review" covers the same minutes, so an
    // activity in both goes to the first one in file order.
    auto first = session("Write report", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 9, 30));
    first.activities = {activity("Old", "", berlin(2024, 5, 1, 9, 10), "old")};
    const auto overlapping = session("Review", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 10));
    auto otherDay = session("Earlier", berlin(2024, 4, 20, 9), berlin(2024, 4, 20, 10));
    otherDay.activities = {activity("Elsewhere", "", berlin(2024, 4, 20, 9, 30), "elsewhere")};
    home.writeSessions({otherDay, first, overlapping});

    // Of the fifteen elements, "Bad time", "No key" and the string are unusable, which leaves 8.
    // "Known" and "Known elsewhere" repeat sources already in the file, even on another day, so 6
    // are added. "At start" and "At end" hit the first session's start and end, so both bounds are
    // inclusive. "Only second" is 07:45Z, 09:45 in Berlin in May, which only "Review" covers. The
    // last three lie in no session and each gets its own. "Other day" lands on May 5 although the
    // date argument is May 1.
    const json arguments = {
        {"date", "2024-05-01"},
        {"activities", json::array({
                           json{{"title", "At start"},
                                {"detail", "abc123"},
                                {"timestamp", "2024-05-01T09:00:00+02:00"},
                                {"source_identifier", "c1"}},
                           item("At end", "2024-05-01T09:30:00", "c2"),  // wall time of the current zone
                           item("Only second", "2024-05-01T07:45:00Z", "c3"),
                           item("Own one", "2024-05-01T13:00:00Z", "dup"),
                           item("Own two", "2024-05-01T16:00:00+02:00", "dup"),  // same new identifier: both filed
                           item("Known", "2024-05-01T09:05:00+02:00", "old"),
                           item("Known elsewhere", "2024-05-01T09:05:00+02:00", "elsewhere"),
                           item("Other day", "2024-05-05", "c4"),
                           item("Bad time", "yesterday", "c5"),
                           json{{"title", "No key"}, {"timestamp", "2024-05-01"}},
                           "not an object",
                       })}};
    McpChild server;
    EXPECT_EQ(server.call("update_work_history", arguments),
              "2024-05-01 に 6 件のアクティビティを追加しました（8件中）");

    const auto records = home.readSessions();
    // The three records in the file keep their places, and the three new sessions follow in the
    // order of their activities.
    ASSERT_EQ(records.size(), 6u);
    const auto titles = [](const SessionRecord& record) {
        std::vector<std::string> list;
        for (const auto& attached : record.activities) list.push_back(attached.title);
        return list;
    };
    EXPECT_EQ(records[0], otherDay);
    EXPECT_EQ(titles(records[1]), (std::vector<std::string>{"Old", "At start", "At end"}));
    EXPECT_EQ(records[1].activities[1].detail, "abc123");
    EXPECT_EQ(records[1].activities[1].sourceIdentifier, "c1");
    // The +02:00 offset is applied: 09:00 at +02:00 is 09:00 in Berlin.
    EXPECT_EQ(records[1].activities[1].timestamp, berlin(2024, 5, 1, 9));
    EXPECT_EQ(titles(records[2]), (std::vector<std::string>{"Only second"}));
    const struct {
        const char* title;
        Date start;
    } own[] = {
        {"Own one", berlin(2024, 5, 1, 15)}, {"Own two", berlin(2024, 5, 1, 16)}, {"Other day", berlin(2024, 5, 5)}};
    for (std::size_t index = 0; index < 3; ++index) {
        const auto& record = records[3 + index];
        EXPECT_EQ(record.taskTitle, own[index].title);
        EXPECT_FALSE(record.taskID);
        EXPECT_EQ(record.startTime, own[index].start);
        // A new session runs from its activity's time to 900 past it, with no task and the
        // free-form type.
        EXPECT_EQ(record.endTime, own[index].start + 900);
        EXPECT_TRUE(record.sessionType.isFreeForm());
        EXPECT_EQ(titles(record), (std::vector<std::string>{own[index].title}));
    }
    // Every object of the file has its members in sorted order.
    const auto bytes = McpHome::readFile(home.sessionsFile());
    // ordered_json keeps members in file order. Starting `previous` empty and requiring strictly
    // greater keys checks both sorting and that no key is repeated, at every depth.
    std::function<void(const nlohmann::ordered_json&)> sorted = [&](const nlohmann::ordered_json& value) {
        if (value.is_object()) {
            std::string previous;
            for (const auto& [key, member] : value.items()) {
                EXPECT_LT(previous, key);
                previous = key;
                sorted(member);
            }
        } else if (value.is_array()) {
            for (const auto& element : value) sorted(element);
        }
    };
    sorted(nlohmann::ordered_json::parse(bytes));
    // "activities" at four spaces shows the file is indented by four spaces per level.
    EXPECT_NE(bytes.find("\n    \"activities\": ["), std::string::npos);

    // All known now: nothing is added and the file is not even rewritten.
    struct stat before {};
    ASSERT_EQ(::stat(home.sessionsFile().c_str(), &before), 0);
    // Every source is now known, so nothing is added. The same inode and the same bytes show the
    // file was neither replaced nor changed.
    EXPECT_EQ(server.call("update_work_history", arguments),
              "2024-05-01 に 0 件のアクティビティを追加しました（8件中）");
    struct stat after {};
    ASSERT_EQ(::stat(home.sessionsFile().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(McpHome::readFile(home.sessionsFile()), bytes);
}

// A day's range holds every session that touches it, at both midnights. "Late" ends at 00:00 on
// May 2 and is listed on both days, and "Next midnight" starts at 00:00 on May 3 and is listed on
// May 2. Durations are whole minutes cut down but at least 1: 30 s shows 1分 and 1:59 also shows
// 1分.
TEST(MCPWorkSessionTools, GetWorkSessionsListsTheSessionsOfARange) {
    McpHome home;
    auto report = session("Write report", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 9, 30));
    report.activities = {activity("Commit", "abc123", berlin(2024, 5, 1, 9, 10), "c1"),
                         activity("Edit", "", berlin(2024, 5, 1, 9, 20), "c2")};
    // Out of order in the file: the list is sorted by start.
    home.writeSessions({
        session("Two minutes", berlin(2024, 5, 2, 10), berlin(2024, 5, 2, 10, 2)),
        report,
        session("Late", berlin(2024, 5, 1, 23, 30), berlin(2024, 5, 2)),
        session("Half a minute", berlin(2024, 5, 2, 8), berlin(2024, 5, 2, 8, 0, 30)),
        session("Almost two", berlin(2024, 5, 2, 9), berlin(2024, 5, 2, 9, 1, 59)),
        session("Next midnight", berlin(2024, 5, 3), berlin(2024, 5, 3, 0, 10)),
    });
    McpChild server;
    // Activities are listed under their session as "title: detail", or the title alone when the
    // detail is empty.
    const std::string firstDay =
        "## 作業セッション (2件)\n\n"
        "- **Write report**\n  2024-05-01 09:00 - 2024-05-01 09:30 (30分)\n  - Commit: abc123\n  - Edit\n\n"
        "- **Late**\n  2024-05-01 23:30 - 2024-05-02 00:00 (30分)";
    const std::string empty = "指定期間に作業セッションがありません。";
    const struct {
        json arguments;
        std::string text;
    } cases[] = {
        {{{"date", "2024-05-01"}}, firstDay},
        {{{"date", "2024-05-01T12:00:00Z"}}, firstDay},
        {{{"start_date", "2024-05-01"}}, firstDay},
        {{{"start_date", "2024-05-01"}, {"end_date", "2024-05-01"}}, firstDay},
        {{{"start_date", "2024-05-01"}, {"end_date", "2024-05-01"}, {"date", "2024-05-03"}}, firstDay},
        {{{"date", "2024-05-02"}},
         "## 作業セッション (5件)\n\n"
         "- **Late**\n  2024-05-01 23:30 - 2024-05-02 00:00 (30分)\n\n"
         "- **Half a minute**\n  2024-05-02 08:00 - 2024-05-02 08:00 (1分)\n\n"
         "- **Almost two**\n  2024-05-02 09:00 - 2024-05-02 09:01 (1分)\n\n"
         "- **Two minutes**\n  2024-05-02 10:00 - 2024-05-02 10:02 (2分)\n\n"
         "- **Next midnight**\n  2024-05-03 00:00 - 2024-05-03 00:10 (10分)"},
        // A start one day after the end is the one instant where that day begins.
        {{{"start_date", "2024-05-02"}, {"end_date", "2024-05-01"}},
         "## 作業セッション (1件)\n\n- **Late**\n  2024-05-01 23:30 - 2024-05-02 00:00 (30分)"},
        // Further apart, the range holds nothing.
        {{{"start_date", "2024-05-03"}, {"end_date", "2024-05-01"}}, empty},
        // Dates it cannot read, and an end alone, mean today.
        {{{"end_date", "2024-05-01"}}, empty},
        {{{"date", "05/01/2024"}, {"start_date", "2024-05-01"}}, empty},
        {{{"start_date", "2024-05-01"}, {"end_date", "soon"}, {"date", 5}}, firstDay},
    };
    // The arguments are printed with a failure to tell the cases apart.
    for (const auto& testCase : cases) {
        EXPECT_EQ(server.call("get_work_sessions", testCase.arguments), testCase.text) << testCase.arguments.dump();
    }
    // May 1 through May 3 covers all six stored sessions.
    const auto all = server.call("get_work_sessions", {{"start_date", "2024-05-01"}, {"end_date", "2024-05-03"}});
    EXPECT_TRUE(all.starts_with("## 作業セッション (6件)")) << all;
}

TEST(MCPWorkSessionTools, ARunningSessionIsCountedToNow) {
    McpHome home;
    // Started yesterday evening, still running: it overlaps today, the default day.
    home.writeSessions({session("Running", berlin(2024, 5, 1, 23), std::nullopt),
                        session("Yesterday", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 10))});
    // Runs in process with a fixed clock, so "today" is May 2 and "Yesterday" is out of the range.
    // 23:00 to 00:45:30 is 105 minutes and 30 seconds, shown as 105分, with 進行中 in place of an end.
    McpInProcess server(berlin(2024, 5, 2, 0, 45, 30));
    EXPECT_EQ(server.call("get_work_sessions"),
              "## 作業セッション (1件)\n\n- **Running**\n  2024-05-01 23:00 - 進行中 (105分)");
}

TEST(MCPWorkSessionTools, AFileThatCannotBeReadIsNeverReplaced) {
    // Each content is one the reader refuses. All three tools must report it with the file's path
    // and the closing words that say the file was not changed, and the bytes must stay the same.
    const std::vector<std::string> contents = {
        R"([{"id":"AAAAAAAA-0000-4000-8000-000000000001","taskTitle":"x","startTime":0,"sessionType":{"a":{},"b":{}},"activities":[]}])",
        // Nested deeper than the stack would survive copying, which a later member causes.
        [] {
            // Opens the list and a record, then nests 100,000 objects one inside another under
            // "k", closes them all, and adds "taskTitle" after the deep member.
            std::string text = R"([{"activities":)";
            for (int level = 0; level < 100'000; ++level) text += R"({"k":)";
            return text + "[]" + std::string(100'000, '}') + R"(,"taskTitle":"x"}])";
        }(),
        // A valid list, then a NUL byte and more, which a save would drop.
        std::string("[]\0", 3) + R"([{"taskTitle":"kept after the NUL"}])",
    };
    for (const auto& content : contents) {
        // A fresh home for each content, so no file from an earlier content is left for the next
        // server.
        McpHome home;
        McpHome::writeFile(home.sessionsFile(), content);
        McpChild server;
        const std::string prefix =
            "作業セッションファイル '" + home.sessionsFile().string() + "' を読み取れませんでした（";
        for (const auto& [tool, arguments] : std::vector<std::pair<std::string, json>>{
                 {"update_work_history",
                  {{"date", "2024-05-01"}, {"activities", json::array({item("a", "2024-05-01", "x")})}}},
                 {"get_work_sessions", {{"date", "2024-05-01"}}},
                 {"get_pomodoro_logs", {{"date", "2024-05-01"}}},
             }) {
            const auto text = server.call(tool, arguments);
            EXPECT_TRUE(text.starts_with(prefix) && text.ends_with("）。ファイルは変更していません。"))
                << tool << ": " << text.substr(0, 300);
        }
        EXPECT_EQ(McpHome::readFile(home.sessionsFile()), content);
    }
}

}  // namespace
}  // namespace tavlen::testing
