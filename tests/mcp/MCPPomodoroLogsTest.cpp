// The pomodoro report of `tavlen --mcp`, over real pipes, on a real session file.
#include "McpChild.h"
#include "McpHome.h"
#include "McpInProcess.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// Each call draws its own random id, so two records built from the same arguments still stay
// separate sessions.
SessionRecord record(const std::string& title, Date start, std::optional<Date> end, SessionType type,
                     std::optional<Uuid> taskID = std::nullopt) {
    return SessionRecord{Uuid::random(), taskID, title, start, end, type, {}};
}

// A pomodoro counts as its planned minutes, not its clock time, so the session ended after 3
// minutes below adds 25.
SessionType focus(std::int64_t minutes) { return SessionType::pomodoro(minutes, BreakType::shortBreak); }

// The records are out of order on purpose. Sessions sharing a task id are merged per day under the
// earlier title, while free-form ones without a task each keep their own line, as the two Meetings
// on May 3 show.
TEST(MCPPomodoroLogs, ReportsMinutesPerDayAndTask) {
    McpHome home;
    const auto report = Uuid::random();
    home.writeSessions({
        record("Meeting", berlin(2024, 5, 3, 10), berlin(2024, 5, 3, 10, 1, 30), SessionType::freeForm()),
        record("Write report", berlin(2024, 5, 1, 9), berlin(2024, 5, 1, 9, 25), focus(25), report),
        record("Mail", berlin(2024, 5, 1, 10), berlin(2024, 5, 1, 10, 25), SessionType::freeForm()),
        // Ended after 3 minutes, counted as its 25; the title of the earlier session stays.
        record("Renamed report", berlin(2024, 5, 1, 11), berlin(2024, 5, 1, 11, 3), focus(25), report),
        record("Write report", berlin(2024, 5, 2, 9), berlin(2024, 5, 2, 9, 25), focus(25), report),
        record("Meeting", berlin(2024, 5, 3, 9), berlin(2024, 5, 3, 9, 30), SessionType::freeForm()),
        record("On the bound", berlin(2024, 5, 4), berlin(2024, 5, 4, 0, 10), SessionType::freeForm()),
        // Started before the range: left out although it runs into it.
        record("Before", berlin(2024, 4, 30, 23, 50), berlin(2024, 5, 1, 0, 30), SessionType::freeForm()),
    });
    McpChild server;
    // May 1 sums 25 and 25 for the report task plus 25 for Mail, giving 75 minutes over 3
    // sessions; the session started at 23:50 on April 30 is absent.
    const std::string firstDay =
        "## ポモドーロ履歴\n\n### 2024-05-01 (3セッション, 75分)\n- Write report: 50分 (2回)\n- Mail: 25分 (1回)";
    const std::string none = "指定期間にポモドーロ履歴はありません。";
    // The 10:00 to 10:01:30 Meeting lasts 90 seconds and shows as 1分, so part minutes are dropped.
    // A range up to May 3 still takes the session starting at exactly 00:00 on May 4. A lone
    // start_date, or one with an unreadable end, covers just that day, and a date with a time
    // covers its whole day. A reversed range, an end alone, or an unreadable date beside a start
    // find nothing.
    const struct {
        json arguments;
        std::string text;
    } cases[] = {
        {{{"start_date", "2024-05-01"}, {"end_date", "2024-05-03"}},
         firstDay + "\n\n### 2024-05-02 (1セッション, 25分)\n- Write report: 25分 (1回)"
                    "\n\n### 2024-05-03 (2セッション, 31分)\n- Meeting: 30分 (1回)\n- Meeting: 1分 (1回)"
                    "\n\n### 2024-05-04 (1セッション, 10分)\n- On the bound: 10分 (1回)"},
        {{{"date", "2024-05-01"}}, firstDay},
        {{{"start_date", "2024-05-01"}}, firstDay},
        {{{"start_date", "2024-05-01"}, {"end_date", "bad"}}, firstDay},
        {{{"date", "2024-05-02T23:59:59"}},
         "## ポモドーロ履歴\n\n### 2024-05-02 (1セッション, 25分)\n- Write report: 25分 (1回)"},
        {{{"start_date", "2024-05-03"}, {"end_date", "2024-05-01"}}, none},
        {{{"end_date", "2024-05-03"}}, none},
        {{{"date", "May 1"}, {"start_date", "2024-05-01"}}, none},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(server.call("get_pomodoro_logs", testCase.arguments), testCase.text) << testCase.arguments.dump();
    }
}

// The clock stands at May 8 10:00:59. The running session counts 30 whole minutes from 09:30, and
// the unended pomodoro starting at 00:00 on May 9 counts its planned 5. The default range reaches
// back to May 1 but not to April 30.
TEST(MCPPomodoroLogs, WithoutDatesCoversTodayAndTheSevenDaysBefore) {
    McpHome home;
    home.writeSessions({
        record("Seven days ago", berlin(2024, 5, 1, 0, 5), berlin(2024, 5, 1, 0, 30), focus(25)),
        record("Eight days ago", berlin(2024, 4, 30, 12), berlin(2024, 4, 30, 12, 30), focus(25)),
        record("Running", berlin(2024, 5, 8, 9, 30), std::nullopt, SessionType::freeForm()),
        record("Tomorrow", berlin(2024, 5, 9), std::nullopt, focus(5)),
    });
    // A running session counts up to the clock's time.
    McpInProcess server(berlin(2024, 5, 8, 10, 0, 59));
    EXPECT_EQ(server.call("get_pomodoro_logs"),
              "## ポモドーロ履歴\n\n"
              "### 2024-05-01 (1セッション, 25分)\n- Seven days ago: 25分 (1回)\n\n"
              "### 2024-05-08 (1セッション, 30分)\n- Running: 30分 (1回)\n\n"
              "### 2024-05-09 (1セッション, 5分)\n- Tomorrow: 5分 (1回)");
}

// Two sessions of the largest int64 minutes would overflow both the day total and the task total,
// so each total stops at that largest value.
TEST(MCPPomodoroLogs, SumsBeyondTheRangeOfNumbersAreClamped) {
    McpHome home;
    const auto big = std::numeric_limits<std::int64_t>::max();
    const auto task = Uuid::random();
    home.writeSessions({
        record("Huge", berlin(2024, 6, 1, 9), berlin(2024, 6, 1, 9, 25), focus(big), task),
        record("Huge", berlin(2024, 6, 1, 10), berlin(2024, 6, 1, 10, 25), focus(big), task),
    });
    McpChild server;
    EXPECT_EQ(server.call("get_pomodoro_logs", {{"date", "2024-06-01"}}),
              "## ポモドーロ履歴\n\n### 2024-06-01 (2セッション, 9223372036854775807分)\n- Huge: 9223372036854775807分 "
              "(2回)");
}

}  // namespace
}  // namespace tavlen::testing
