#include "ui/calendar/SessionBlockLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using Layout = SessionBlockLayout;

const LocalCalendar berlin = LocalCalendar::named("Europe/Berlin").value();

Date at(unsigned day, int hour, int minute = 0) { return berlin.date(2025, 6, day, hour, minute).value(); }

SessionRecord session(std::uint64_t id, Date start, std::optional<Date> end) {
    return SessionRecord{.id = Uuid::fromInt(id),
                         .taskID = std::nullopt,
                         .taskTitle = "Write",
                         .startTime = start,
                         .endTime = end,
                         .sessionType = SessionType::freeForm(),
                         .activities = {}};
}

SessionRecord minutes(std::uint64_t id, Date start, double length) { return session(id, start, start + length * 60); }

WorkActivity activity(std::uint64_t id, std::string title) {
    return WorkActivity{.id = Uuid::fromInt(100 + id),
                        .title = std::move(title),
                        .detail = "",
                        .timestamp = Date(0),
                        .sourceIdentifier = std::to_string(id)};
}

TEST(SessionBlockLayoutTest, PositionFollowsTheStartsWallTimeAndTheLength) {
    const Date now = at(11, 14, 30);
    struct Case {
        const char* label;
        SessionRecord record;
        Layout::Position expected;
    };
    const Case cases[] = {
        {"9:15 for 30 minutes", minutes(1, at(10, 9, 15), 30), {370, 20}},
        {"5 minutes get the minimum height", minutes(2, at(10, 9, 15), 5), {370, 16}},
        {"seconds of the start are ignored", minutes(3, at(10, 9, 15) + 59, 60), {370, 40}},
        {"running: lasts until now", session(4, at(11, 13), std::nullopt), {520, 60}},
        {"ends before it starts: one minute", session(5, at(10, 12), at(10, 11)), {480, 16}},
        {"23:30 for 90 minutes runs past the day", minutes(6, at(10, 23, 30), 90), {940, 60}},
        {"midnight", minutes(7, at(10, 0), 120), {0, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Layout::positionForRecord(c.record, now, berlin), c.expected);
    }
}

// Overlap is strict, decided against each record alone, and orders equal starts by the
// day's list.
TEST(SessionBlockLayoutTest, OverlapCountsTheRecordsEachOneMeets) {
    const Date now = at(10, 12);
    struct Case {
        const char* label;
        std::vector<SessionRecord> day;
        std::vector<Layout::OverlapInfo> expected;  // per record of the list
    };
    const Case cases[] = {
        {"alone", {minutes(1, at(10, 9), 60)}, {{0, 1}}},
        {"9:00-10:00 and 9:30-10:30", {minutes(1, at(10, 9, 30), 60), minutes(2, at(10, 9), 60)}, {{1, 2}, {0, 2}}},
        {"touching is not overlapping", {minutes(1, at(10, 10), 60), minutes(2, at(10, 9), 60)}, {{0, 1}, {0, 1}}},
        {"a chain: A meets B, B meets C, A not C",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 30), 60), minutes(3, at(10, 10, 15), 60)},
         {{0, 2}, {1, 3}, {1, 2}}},
        {"equal starts keep the list's order",
         {minutes(1, at(10, 9), 30), minutes(2, at(10, 9), 60)},
         {{0, 2}, {1, 2}}},
        {"running meets what ends after its start",
         {session(1, at(10, 11), std::nullopt), minutes(2, at(10, 9), 60), minutes(3, at(10, 10, 30), 60)},
         {{1, 2}, {0, 1}, {0, 2}}},
        {"ends before it starts: meets nothing, not even itself", {session(1, at(10, 9), at(10, 8))}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::size_t i = 0; i < c.day.size(); ++i) {
            EXPECT_EQ(Layout::calculateOverlap(c.day[i], c.day, now), c.expected[i]) << "record " << i;
        }
    }
}

TEST(SessionBlockLayoutTest, BlocksStayInsideTheirDayColumnAndDay) {
    const Date now = at(11, 14, 30);
    const int d = 2;
    const double left = d * Layout::dayColumnWidth;
    struct Case {
        const char* label;
        std::vector<SessionRecord> day;
        std::vector<Layout::Frame> expected;
    };
    const Case cases[] = {
        {"one column", {minutes(1, at(10, 9), 60)}, {{left + 2, 360, 74, 40}}},
        {"two columns",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 30), 60)},
         {{left + 2, 360, 36, 40}, {left + 40, 380, 36, 40}}},
        {"three columns of 35 overlap each other within the day",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 15), 60), minutes(3, at(10, 9, 30), 60)},
         {{left + 2, 360, 33, 40}, {left + 22.5, 370, 33, 40}, {left + 43, 380, 33, 40}}},
        {"ends before it starts: one full column", {session(1, at(10, 9), at(10, 8))}, {{left + 2, 360, 74, 16}}},
        {"across midnight: cut at the day's end", {minutes(1, at(10, 23, 30), 90)}, {{left + 2, 940, 74, 20}}},
        {"the day's last minutes keep the minimum height", {minutes(1, at(10, 23, 58), 1)}, {{left + 2, 944, 74, 16}}},
        {"running for days", {session(1, at(8, 22), std::nullopt)}, {{left + 2, 880, 74, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::size_t i = 0; i < c.day.size(); ++i) {
            const auto frame = Layout::frameForRecord(c.day[i], d, c.day, now, berlin);
            EXPECT_EQ(frame, c.expected[i])
                << "record " << i << ": " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
        }
    }
    // However many sessions meet, every block lies within the day's column.
    std::vector<SessionRecord> crowded;
    for (std::uint64_t i = 0; i < 12; ++i) crowded.push_back(minutes(i, at(10, 9, static_cast<int>(i)), 30));
    for (const auto& record : crowded) {
        const auto frame = Layout::frameForRecord(record, d, crowded, now, berlin);
        EXPECT_GE(frame.x, left);
        EXPECT_LE(frame.x + frame.width, left + Layout::dayColumnWidth);
    }
}

TEST(SessionBlockLayoutTest, ActivityLineOnlyOnBlocksTallerThanAnHour) {
    const Date now = at(11, 14, 30);
    auto hour = minutes(1, at(10, 9), 60);
    hour.activities = {activity(1, "A")};
    auto longer = minutes(2, at(10, 9), 61);
    longer.activities = hour.activities;
    EXPECT_FALSE(Layout::showsActivityLine(hour, now, berlin));
    EXPECT_TRUE(Layout::showsActivityLine(longer, now, berlin));
    longer.activities.clear();
    EXPECT_FALSE(Layout::showsActivityLine(longer, now, berlin));
}

TEST(SessionBlockLayoutTest, ColoursFollowTheKindAndTheTask) {
    using C = Layout::Color;
    auto pomodoro = minutes(1, at(10, 9), 25);
    pomodoro.sessionType = SessionType::pomodoro(25, BreakType::shortBreak);
    const auto freeForm = minutes(2, at(10, 9), 25);
    EXPECT_EQ(Layout::colorForRecord(pomodoro), C::blue);
    EXPECT_EQ(Layout::colorForRecord(freeForm), C::gray);

    const std::set<C> pomodoroPalette{C::blue, C::purple, C::orange, C::pink, C::teal, C::indigo, C::cyan, C::green};
    const std::set<C> freeFormPalette{C::gray, C::brown, C::mint};
    std::set<C> seen;
    for (std::uint64_t task = 0; task < 200; ++task) {
        auto a = pomodoro;
        a.taskID = Uuid::fromInt(task);
        auto b = a;
        b.id = Uuid::fromInt(999);
        b.startTime = at(12, 15);
        EXPECT_EQ(Layout::colorForRecord(a), Layout::colorForRecord(b));
        EXPECT_TRUE(pomodoroPalette.contains(Layout::colorForRecord(a)));
        seen.insert(Layout::colorForRecord(a));
        auto c = freeForm;
        c.taskID = a.taskID;
        EXPECT_TRUE(freeFormPalette.contains(Layout::colorForRecord(c)));
    }
    // Tasks spread over the palette instead of sharing one colour.
    EXPECT_GT(seen.size(), 4u);
}

TEST(SessionBlockLayoutTest, TooltipsListTheFirstActivities) {
    const Date now = at(11, 14, 30);
    auto pomodoro = minutes(1, at(10, 9), 25);
    pomodoro.sessionType = SessionType::pomodoro(25, BreakType::shortBreak);
    auto two = pomodoro;
    two.activities = {activity(1, "A"), activity(2, "B")};
    auto five = minutes(2, at(10, 9), 47);
    for (std::uint64_t i = 1; i <= 5; ++i) five.activities.push_back(activity(i, "commit " + std::to_string(i)));
    auto credited = pomodoro;  // the record's own focus minutes, not its length
    credited.sessionType = SessionType::pomodoro(30, BreakType::longBreak);
    struct Case {
        const char* label;
        SessionRecord record;
        std::string expected;
    };
    const Case cases[] = {
        {"no activities", pomodoro, "Write (25min) [Pomodoro 25min]"},
        {"two activities", two, "Write (25min) [Pomodoro 25min]\n活動: 2件\n  • A\n  • B"},
        {"five activities", five,
         "Write (47min) [FreeForm]\n活動: 5件\n  • commit 1\n  • commit 2\n  • commit 3\n  ...他2件"},
        {"focus minutes of the pomodoro", credited, "Write (25min) [Pomodoro 30min]"},
        {"running", session(3, at(11, 14), std::nullopt), "Write (30min) [FreeForm]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Layout::tooltipForRecord(c.record, now), c.expected);
    }
}

}  // namespace
}  // namespace tavlen
