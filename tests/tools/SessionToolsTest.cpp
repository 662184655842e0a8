// update_work_history and get_pomodoro_logs on a real session database.
#include "ToolTestBed.h"
#include "model/JsonError.h"
#include "support/ScopedUserLocale.h"

namespace tavlen::testing {
namespace {

class SessionToolsTest : public ToolTestBed {
protected:
    // The list is spliced in as raw JSON text, so a test can hand over a non-array or malformed
    // entries; the date is placed between quotes as given, without escaping.
    std::string activities(const std::string& date, const std::string& list) {
        return call("update_work_history", R"({"date": ")" + date + R"(", "activities": )" + list + "}");
    }
    // Every activity's title and source, and the title of the session that holds it.
    std::vector<std::string> filed() {
        std::vector<std::string> lines;
        // Records come back newest first: records.back() in the filing test below is the morning
        // session, the oldest.
        auto records = sessions()->getRecords(std::nullopt);
        // Reversed so the lines read oldest session first, which is the order every expectation in
        // this file is written in.
        std::reverse(records.begin(), records.end());
        for (const auto& record : records) {
            for (const auto& activity : record.activities) {
                // An activity that falls in no session gets a record of its own titled after the
                // activity, so it reads as "late: late [c4]".
                lines.push_back(record.taskTitle + ": " + activity.title + " [" + activity.sourceIdentifier + "]");
            }
        }
        return lines;
    }
};

// The date must be a real calendar day in the year-month-day form with dashes: month 13 and
// slashes both fail. A missing date is reported as not being a string, and a missing or non-array
// activities value as not being an array.
TEST_F(SessionToolsTest, WorkHistoryRefusesMalformedDatesAndLists) {
    const struct {
        const char* arguments;
        const char* failure;
    } cases[] = {
        {R"({"date": "2025-13-01", "activities": []})", "引数エラー: 日付の形式が正しくありません: 2025-13-01"},
        {R"({"date": "2025/01/15", "activities": []})", "引数エラー: 日付の形式が正しくありません: 2025/01/15"},
        {R"({"activities": []})", "引数エラー: 'date' は文字列ではありません。"},
        {R"({"date": "2025-01-15", "activities": {"title": "x"}})", "引数エラー: activities が配列ではありません。"},
        {R"({"date": "2025-01-15"})", "引数エラー: activities が配列ではありません。"},
        {"[]", "引数エラー: JSONを解析できません。"},
    };
    // Each refusal is returned as the tool's failure text; the arguments are streamed out so a
    // failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(failure("update_work_history", c.arguments), c.failure) << c.arguments;
    // Text that is not JSON at all throws, while "[]" above parses and is refused only for not
    // being an object.
    EXPECT_THROW(call("update_work_history", "date"), JsonError);
}

TEST_F(SessionToolsTest, WorkHistoryDropsEntriesItCannotRead) {
    // Each entry misses one requirement: no source identifier, a timestamp in no accepted form, a
    // title that is not text, or not an object at all.
    const std::string unreadable = R"([
        {"title": "no source", "timestamp": "2025-01-15T10:00:00Z"},
        {"title": "bad time", "timestamp": "15/01/2025", "source_identifier": "a"},
        {"title": 5, "timestamp": "2025-01-15T10:00:00Z", "source_identifier": "b"},
        "text", 7])";
    // An empty list and a list with nothing usable give the same warning.
    for (const auto& list : {std::string("[]"), unreadable}) {
        EXPECT_EQ(activities("2025-01-15", list), "⚠️ 有効なアクティビティがありませんでした。");
    }
    // Nothing unusable leaves a trace: not even a record to hold an activity is created.
    EXPECT_TRUE(sessions()->getRecords(std::nullopt).empty());
}

TEST_F(SessionToolsTest, WorkHistoryFilesActivitiesOnTheSessionsOfTheDay) {
    // The clock stands after every timestamp used below, so none of them lies in the future.
    now = berlin(2025, 1, 15, 20);
    // Two sessions on the day, 09:00 to 12:00 and 14:00 to 16:00 Berlin time.
    sessions()->startRecord(freeForm(1, berlin(2025, 1, 15, 9), berlin(2025, 1, 15, 12), std::nullopt, "Morning"));
    sessions()->startRecord(freeForm(2, berlin(2025, 1, 15, 14), berlin(2025, 1, 15, 16), std::nullopt, "Afternoon"));

    // Every timestamp form: with fraction, with zone, local without zone, a day alone.
    EXPECT_EQ(activities("2025-01-15", R"([
        {"title": "fix", "detail": "repo", "timestamp": "2025-01-15T09:30:00.250+01:00", "source_identifier": "c1"},
        {"title": "docs", "timestamp": "2025-01-15T14:30:00Z", "source_identifier": "c2"},
        {"title": "note", "timestamp": "2025-01-15T11:00:00", "source_identifier": "c3"},
        {"title": "late", "timestamp": "2025-01-15T18:00:00", "source_identifier": "c4"}])"),
              "✅ 4件のアクティビティをカレンダーに登録しました。");
    // c1 at 09:30+01:00 is 09:30 in Berlin, inside Morning; c2 at 14:30Z is 15:30 in Berlin,
    // inside Afternoon; c3 without a zone is read as 11:00 local, inside Morning; c4 at 18:00 is
    // in no session and gets its own record.
    EXPECT_EQ(filed(), (std::vector<std::string>{"Morning: fix [c1]", "Morning: note [c3]", "Afternoon: docs [c2]",
                                                 "late: late [c4]"}));
    // The last record is Morning, the oldest; its first activity carried a detail and its second
    // had none, which is stored as empty text.
    const auto records = sessions()->getRecords(std::nullopt);
    EXPECT_EQ(records.back().activities[0].detail, "repo");
    EXPECT_EQ(records.back().activities[1].detail, "");
}

TEST_F(SessionToolsTest, WorkHistoryNeverFilesAnActivityTwice) {
    now = berlin(2025, 1, 15, 20);
    sessions()->startRecord(freeForm(1, berlin(2025, 1, 15, 9), berlin(2025, 1, 15, 12), std::nullopt, "Morning"));
    // k1 is filed here, so the call below already knows it.
    EXPECT_EQ(activities("2025-01-15",
                         R"([{"title": "a", "timestamp": "2025-01-15T10:00:00", "source_identifier": "k1"}])"),
              "✅ 1件のアクティビティをカレンダーに登録しました。");

    // One known key, one key twice in the same call, one on another day.
    const std::string list = R"([
        {"title": "a again", "timestamp": "2025-01-15T10:05:00", "source_identifier": "k1"},
        {"title": "b", "timestamp": "2025-01-15T10:10:00", "source_identifier": "k2"},
        {"title": "b twice", "timestamp": "2025-01-15T10:20:00", "source_identifier": "k2"},
        {"title": "c", "timestamp": "2025-01-14", "source_identifier": "k3"},
        {"title": "d", "timestamp": "2025-01-15T11:00:00", "source_identifier": "k4"}])";
    // Three filed (k2 once, k3, k4) and two skipped (k1 from before, the second k2). k3 names the
    // 14th although the call names the 15th, and it is filed all the same.
    EXPECT_EQ(activities("2025-01-15", list),
              "✅ 3件のアクティビティをカレンダーに登録しました。\n（2件は重複のためスキップ）");
    // The same list again: all five keys are known now, so nothing is filed and all five count as
    // skipped.
    EXPECT_EQ(activities("2025-01-15", list),
              "✅ 0件のアクティビティをカレンダーに登録しました。\n（5件は重複のためスキップ）");
    // c on the 14th lies in no session and gets its own record, the oldest, so it comes first.
    EXPECT_EQ(filed(), (std::vector<std::string>{"c: c [k3]", "Morning: a [k1]", "Morning: b [k2]",
                                                 "Morning: d [k4]"}));
}

// A note's name with "が" may come whole (NFC) or as "か" and a combining mark (NFD): one
// source either way, against what is filed and within one call.
TEST_F(SessionToolsTest, WorkHistoryKnowsASourceInEitherNormalForm) {
    now = berlin(2025, 1, 15, 20);
    sessions()->startRecord(freeForm(1, berlin(2025, 1, 15, 9), berlin(2025, 1, 15, 12), std::nullopt, "Morning"));
    // Filed with the composed character.
    EXPECT_EQ(activities("2025-01-15", R"([
        {"title": "whole", "timestamp": "2025-01-15T10:00:00", "source_identifier": "notes/\u304C.md"}])"),
              "✅ 1件のアクティビティをカレンダーに登録しました。");
    // The decomposed form of the filed source is skipped; the plain "か" is a different name and is
    // filed; "more/" is new in decomposed form and filed; its composed form later in the same call
    // is skipped. Two filed, two skipped.
    EXPECT_EQ(activities("2025-01-15", R"([
        {"title": "marked", "timestamp": "2025-01-15T10:05:00", "source_identifier": "notes/\u304B\u3099.md"},
        {"title": "other", "timestamp": "2025-01-15T10:10:00", "source_identifier": "notes/\u304B.md"},
        {"title": "marked", "timestamp": "2025-01-15T10:15:00", "source_identifier": "more/\u304B\u3099.md"},
        {"title": "whole", "timestamp": "2025-01-15T10:20:00", "source_identifier": "more/\u304C.md"}])"),
              "✅ 2件のアクティビティをカレンダーに登録しました。\n（2件は重複のためスキップ）");
    // Sources are compared in one normal form but stored as first given: the "more/" entry keeps
    // its decomposed form.
    EXPECT_EQ(filed(), (std::vector<std::string>{"Morning: whole [notes/\u304C.md]", "Morning: other [notes/\u304B.md]",
                                                 "Morning: marked [more/\u304B\u3099.md]"}));
}

// The process runs in Berlin, the user's calendar is Tokyo's: the day and the wall times
// the model names are Tokyo's, eight hours ahead in January.
TEST_F(SessionToolsTest, WorkHistoryReadsDaysAndTimesInTheUsersCalendar) {
    // From here the test's days and wall times are Tokyo's, while the process stays in Berlin.
    userCalendar = *LocalCalendar::named("Asia/Tokyo");
    const auto tokyo = [&](unsigned day, int hour) { return *userCalendar.date(2025, 1, day, hour); };
    now = tokyo(16, 20);
    // The session runs 01:00 to 03:00 on the 16th in Tokyo, which is 17:00 to 19:00 on the 15th in
    // Berlin.
    sessions()->startRecord(freeForm(1, tokyo(16, 1), tokyo(16, 3), std::nullopt, "Night"));
    // Read as Tokyo time, 02:00 falls inside Night. Read as Berlin time it would be 10:00 in
    // Tokyo, outside every session, and the activity would get its own record.
    EXPECT_EQ(activities("2025-01-16", R"([
        {"title": "late fix", "timestamp": "2025-01-16T02:00:00", "source_identifier": "t1"}])"),
              "✅ 1件のアクティビティをカレンダーに登録しました。");
    EXPECT_EQ(filed(), (std::vector<std::string>{"Night: late fix [t1]"}));
}

// The days are written in the user's locale (the medium date style), whatever the run's
// locale is: English here.
TEST_F(SessionToolsTest, PomodoroLogsReportsTotalsTasksAndDays) {
    // Sets the user's locale to English for the rest of this test.
    const ScopedUserLocale english("en_US");
    // One task shared by two pomodoros filed under different titles.
    const auto task = Uuid::fromInt(77);
    now = berlin(2025, 1, 16, 23);
    sessions()->startRecord(pomodoro(1, berlin(2025, 1, 14, 9), 25, task, "Report (old title)"));
    sessions()->startRecord(pomodoro(2, berlin(2025, 1, 15, 9), 50, task, "Report"));
    sessions()->startRecord(freeForm(3, berlin(2025, 1, 15, 13), berlin(2025, 1, 15, 13, 30), std::nullopt, "Mail"));
    sessions()->startRecord(freeForm(4, berlin(2025, 1, 16, 8), berlin(2025, 1, 16, 8, 20), std::nullopt, "Mail"));

    // Totals: 25 + 50 + 30 + 20 = 125 minutes over four sessions. The two pomodoros of one task
    // make one line of 75 minutes, under the title of the 14th's record. The two free-form "Mail"
    // sessions have no task and stay as separate lines. Days run newest first, and each session
    // there shows its own title: the 15th has 50 + 30 = 80 minutes.
    EXPECT_EQ(call("get_pomodoro_logs", R"({"start_date": "2025-01-14", "end_date": "2025-01-16"})"),
              "## ポモドーロ履歴\n\n"
              "### 合計\n- フォーカス時間: 125分 (2時間5分)\n- セッション数: 4回\n\n"
              "### タスク別\n- **Report (old title)**: 75分 (2セッション)\n- **Mail**: 30分 (1セッション)\n"
              "- **Mail**: 20分 (1セッション)\n\n"
              "### 日別内訳\n\n"
              "**Jan 16, 2025**\n- フォーカス: 20分 (1セッション)\n  - Mail: 20分\n\n"
              "**Jan 15, 2025**\n- フォーカス: 80分 (2セッション)\n  - Report: 50分\n  - Mail: 30分\n\n"
              "**Jan 14, 2025**\n- フォーカス: 25分 (1セッション)\n  - Report (old title): 25分");

    // A day is the user's local day, whole; "date" wins over the range.
    const auto day = call("get_pomodoro_logs", R"({"date": "2025-01-16", "start_date": "2025-01-14"})");
    // Only the 16th's 20-minute "Mail" session counts, although start_date alone would reach back
    // to the 14th.
    EXPECT_NE(day.find("- セッション数: 1回"), std::string::npos) << day;
    // Without arguments: the seven days up to now.
    EXPECT_NE(call("get_pomodoro_logs").find("- セッション数: 4回"), std::string::npos);
}

// The same day, January 16, for a user in Japan, Germany and Britain.
TEST_F(SessionToolsTest, PomodoroLogsWriteTheDaysInTheUsersLocale) {
    // 08:00 to 08:20 on the 16th, Berlin time.
    now = berlin(2025, 1, 16, 23);
    sessions()->startRecord(freeForm(1, berlin(2025, 1, 16, 8), berlin(2025, 1, 16, 8, 20), std::nullopt, "Mail"));
    const struct {
        const char* locale;
        const char* day;
    } cases[] = {{"ja_JP", "2025/01/16"}, {"de_DE", "16.01.2025"}, {"en_GB", "16 Jan 2025"}, {"en_US", "Jan 16, 2025"}};
    for (const auto& c : cases) {
        // Each case sets its own locale, which lasts only for that iteration.
        const ScopedUserLocale locale(c.locale);
        const auto report = call("get_pomodoro_logs", R"({"date": "2025-01-16"})");
        // Only the heading of the one day is checked; the rest of the report is the same in every
        // locale.
        EXPECT_NE(report.find(std::string("### 日別内訳\n\n**") + c.day + "**\n- フォーカス: 20分 (1セッション)"),
                  std::string::npos)
            << c.locale << ":\n" << report;
    }
}

TEST_F(SessionToolsTest, PomodoroLogsPeriods) {
    now = berlin(2025, 1, 20, 12);
    // 23:30 to 23:50 on the 15th in Berlin is 22:30 UTC, still the 15th.
    sessions()->startRecord(freeForm(1, berlin(2025, 1, 15, 23, 30), berlin(2025, 1, 15, 23, 50), std::nullopt, "x"));
    // Just after local midnight: still the day before in UTC.
    sessions()->startRecord(freeForm(2, berlin(2025, 1, 5, 0, 30), berlin(2025, 1, 5, 0, 50), std::nullopt, "y"));
    // The answer when no session lies in the period; a case counts as found when the answer
    // differs from it.
    const std::string empty = "指定された期間のポモドーロ履歴はありません。";
    const struct {
        const char* arguments;
        bool found;
    } cases[] = {
        {R"({"date": "2025-01-15"})", true},
        {R"({"date": "2025-01-16"})", false},
        {R"({"end_date": "2025-01-15"})", true},
        {R"({"start_date": "2025-01-15"})", true},
        {R"({"start_date": "2025-01-16"})", false},
        {R"({"start_date": "2025-01-16", "end_date": "2025-01-15"})", false},  // start after end
        {R"({"start_date": "yesterday"})", true},                               // the last 7 days
        {R"({"date": 20250115})", true},                                        // not text: absent
        {R"({"start_date": "2025-01-10", "end_date": "2025-01-14"})", false},
        {R"({"date": "2025-01-05"})", true},
        {R"({"date": "2025-01-04"})", false},
        {R"({"start_date": "2025-01-05", "end_date": "2025-01-05"})", true},
        {R"({"start_date": "2025-01-01", "end_date": "2025-01-04"})", false},
    };
    // With the clock on the 20th at noon: the 15th alone, either end alone, and the default last
    // seven days all reach the session on the 15th. A start after the end finds nothing rather
    // than failing. An unreadable start_date or a non-text date is treated as absent. The session
    // at 00:30 on the 5th is found on the local 5th and not on the 4th, although in UTC it is the
    // 4th.
    for (const auto& c : cases) {
        const auto text = call("get_pomodoro_logs", c.arguments);
        EXPECT_EQ(text != empty, c.found) << c.arguments << "\n" << text;
    }
    // A date given as text must be a plain year-month-day: dots and a trailing time are refused
    // with a failure, not ignored.
    EXPECT_EQ(failure("get_pomodoro_logs", R"({"date": "15.01.2024"})"), "引数エラー: 無効な日付形式: 15.01.2024");
    EXPECT_EQ(failure("get_pomodoro_logs", R"({"date": "2025-01-15T00:00:00Z"})"),
              "引数エラー: 無効な日付形式: 2025-01-15T00:00:00Z");
}

}  // namespace
}  // namespace tavlen::testing
