/*
 * Pins down SessionBlockLayout, which turns a day's session records into blocks on a week view:
 * wall-clock positions, side-by-side columns for sessions that overlap, pixel frames inside one
 * day's column, colours, tooltips and spoken "when" texts. Every date is built in Berlin in June
 * 2025, and each test fixes `now` so that running sessions end at a known instant. The expected
 * numbers show a scale of two thirds of a pixel per minute, so a 24-hour day is 960 high. Blocks
 * have a 16-pixel minimum height.
 */
#include "ui/calendar/SessionBlockLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using Layout = SessionBlockLayout;

// One calendar for every test, so that wall times and offsets agree between the records and the
// layout.
const LocalCalendar berlin = LocalCalendar::named("Europe/Berlin").value();

// A June 2025 wall time in Berlin; `day` picks the day of the month.
Date at(unsigned day, int hour, int minute = 0) { return berlin.date(2025, 6, day, hour, minute).value(); }

SessionRecord session(std::uint64_t id, Date start, std::optional<Date> end) {
    // A free-form record with no task and the title "Write"; a null `end` makes it a running
    // session.
    return SessionRecord{.id = Uuid::fromInt(id),
                         .taskID = std::nullopt,
                         .taskTitle = "Write",
                         .startTime = start,
                         .endTime = end,
                         .sessionType = SessionType::freeForm(),
                         .activities = {}};
}

// `length` is in minutes and is turned into seconds before it is added to the start.
SessionRecord minutes(std::uint64_t id, Date start, double length) { return session(id, start, start + length * 60); }

WorkActivity activity(std::uint64_t id, std::string title) {
    // Ids from 100 up keep activity ids apart from the small session ids used here; the source
    // identifier differs for each activity.
    return WorkActivity{.id = Uuid::fromInt(100 + id),
                        .title = std::move(title),
                        .detail = "",
                        .timestamp = Date(0),
                        .sourceIdentifier = std::to_string(id)};
}

TEST(SessionBlockLayoutTest, PositionFollowsTheStartsWallTimeAndTheLength) {
    // Running sessions in these cases last until June 11, 14:30.
    const Date now = at(11, 14, 30);
    struct Case {
        const char* label;
        SessionRecord record;
        Layout::Position expected;
    };
    // Worked numbers: 9:15 is 555 minutes, and 555 × 2/3 gives 370. 30 minutes × 2/3 gives 20, and
    // 5 minutes gives about 3.3, which is raised to 16. A session running from 13:00 until 14:30
    // lasts 90 minutes, so it sits at 520 and is 60 high.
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

// Overlap is strict; a group of sessions that overlap, directly or through others, has
// as many columns as it has sessions running at one time; equal starts take their
// columns in the day's order.
TEST(SessionBlockLayoutTest, ColumnsSeparateTheSessionsThatOverlap) {
    // The running session that starts at 11:00 lasts until noon here.
    const Date now = at(10, 12);
    struct Case {
        const char* label;
        std::vector<SessionRecord> day;
        std::vector<Layout::Column> expected;  // per record of the list
    };
    // In the "column is free again" case, the 9:30 session ends at 10:00 just as the third one
    // starts, so the third reuses column 1. At 10:15 three sessions run at once, so the group has
    // three columns.
    const Case cases[] = {
        {"alone", {minutes(1, at(10, 9), 60)}, {{0, 1}}},
        {"9:00-10:00 and 9:30-10:30", {minutes(1, at(10, 9, 30), 60), minutes(2, at(10, 9), 60)}, {{1, 2}, {0, 2}}},
        {"touching is not overlapping", {minutes(1, at(10, 10), 60), minutes(2, at(10, 9), 60)}, {{0, 1}, {0, 1}}},
        {"three at once",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 15), 60), minutes(3, at(10, 9, 30), 60)},
         {{0, 3}, {1, 3}, {2, 3}}},
        {"a chain: A meets B, B meets C, A not C: C takes A's column",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 30), 60), minutes(3, at(10, 10, 15), 60)},
         {{0, 2}, {1, 2}, {0, 2}}},
        {"a column is free again when its session ends",
         {minutes(1, at(10, 9), 180), minutes(2, at(10, 9, 30), 30), minutes(3, at(10, 10), 30),
          minutes(4, at(10, 10, 15), 30)},
         {{0, 3}, {1, 3}, {1, 3}, {2, 3}}},
        {"equal starts keep the list's order",
         {minutes(1, at(10, 9), 30), minutes(2, at(10, 9), 60)},
         {{0, 2}, {1, 2}}},
        {"running meets what ends after its start",
         {session(1, at(10, 11), std::nullopt), minutes(2, at(10, 9), 60), minutes(3, at(10, 10, 30), 60)},
         {{1, 2}, {0, 1}, {0, 2}}},
        {"ends before it starts: meets nothing, not even itself", {session(1, at(10, 9), at(10, 8))}, {{0, 1}}},
        {"ends before it starts, among others",
         {minutes(1, at(10, 9), 60), session(2, at(10, 9, 30), at(10, 9, 20)), minutes(3, at(10, 9, 40), 60)},
         {{0, 2}, {0, 1}, {1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Layout::columnsForDay(c.day, now), c.expected);
    }
}

void expectFrame(const Layout::Frame& actual, const Layout::Frame& expected) {
    // Widths split into thirds are not exact in binary, so frames are compared within a tolerance.
    constexpr double tolerance = 1e-9;
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// Half-open intervals overlap only when each one starts before the other ends, so touching ends do
// not count.
bool meet(double firstStart, double firstLength, double secondStart, double secondLength) {
    return firstStart < secondStart + secondLength && secondStart < firstStart + firstLength;
}

TEST(SessionBlockLayoutTest, BlocksStayInsideTheirDayColumnAndDay) {
    const Date now = at(11, 14, 30);
    // The wall times are those of June 10, the day whose column is laid out.
    const DayWallTimes wallTimes(at(10, 12), berlin);
    const int d = 2;
    // The third day column begins this many pixels from the week's left edge.
    const double left = d * Layout::dayColumnWidth;
    struct Case {
        const char* label;
        std::vector<SessionRecord> day;
        std::vector<Layout::Frame> expected;
    };
    // The expected frames share 76 pixels among the columns, start at an inset of 2, and leave 2
    // between columns.
    const double third = 76.0 / 3;
    // The 23:58 block would end past 960, so it is moved up to 944 to keep its 16 pixels. The
    // block running since June 8, 22:00 is placed by its start's wall time (880) and cut to 80 at
    // the day's end.
    const Case cases[] = {
        {"one column", {minutes(1, at(10, 9), 60)}, {{left + 2, 360, 74, 40}}},
        {"two columns",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 30), 60)},
         {{left + 2, 360, 36, 40}, {left + 40, 380, 36, 40}}},
        {"three columns side by side",
         {minutes(1, at(10, 9), 60), minutes(2, at(10, 9, 15), 60), minutes(3, at(10, 9, 30), 60)},
         {{left + 2, 360, third - 2, 40},
          {left + 2 + third, 370, third - 2, 40},
          {left + 2 + 2 * third, 380, third - 2, 40}}},
        {"ends before it starts: one full column", {session(1, at(10, 9), at(10, 8))}, {{left + 2, 360, 74, 16}}},
        {"across midnight: cut at the day's end", {minutes(1, at(10, 23, 30), 90)}, {{left + 2, 940, 74, 20}}},
        {"the day's last minutes keep the minimum height", {minutes(1, at(10, 23, 58), 1)}, {{left + 2, 944, 74, 16}}},
        {"running for days", {session(1, at(8, 22), std::nullopt)}, {{left + 2, 880, 74, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto frames = Layout::framesForDay(c.day, d, now, wallTimes);
        ASSERT_EQ(frames.size(), c.expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            expectFrame(frames[i], c.expected[i]);
        }
    }
}

// However many sessions meet, the blocks of those that overlap stand side by side, none
// over another, all within the day's column and its 24 hours.
TEST(SessionBlockLayoutTest, OverlappingSessionsNeverCoverEachOther) {
    const Date now = at(11, 14, 30);
    const DayWallTimes wallTimes(at(10, 12), berlin);
    const int d = 6;
    const double left = d * Layout::dayColumnWidth;
    // Checks that every frame lies inside its day column and the day's height. It also checks that
    // any two records that overlap in time get frames that do not overlap across.
    const auto expectApart = [&](const std::vector<SessionRecord>& day) {
        const auto frames = Layout::framesForDay(day, d, now, wallTimes);
        ASSERT_EQ(frames.size(), day.size());
        for (std::size_t i = 0; i < day.size(); ++i) {
            const auto& a = frames[i];
            EXPECT_GT(a.width, 0) << i;
            EXPECT_GE(a.x, left) << i;
            EXPECT_LE(a.x + a.width, left + Layout::dayColumnWidth) << i;
            EXPECT_GE(a.y, 0) << i;
            EXPECT_LE(a.y + a.height, Layout::dayHeight) << i;
            for (std::size_t j = i + 1; j < day.size(); ++j) {
                // The offset in seconds of record i from record j, which lets `meet` compare both
                // intervals from j's start.
                const double start = day[i].startTime - day[j].startTime;
                if (!meet(start, day[i].durationMinutes(now) * 60.0, 0, day[j].durationMinutes(now) * 60.0)) continue;
                const auto& b = frames[j];
                EXPECT_FALSE(meet(a.x, a.width, b.x, b.width)) << i << " and " << j << " cover each other";
            }
        }
    };
    for (const int count : {1, 2, 3, 5, 12, 40}) {
        SCOPED_TRACE(std::to_string(count) + " at once");
        std::vector<SessionRecord> day;
        for (int i = 0; i < count; ++i) {
            // Starts are at most 39 minutes apart and each session lasts 90 minutes, so every
            // session meets every other one. Each group therefore needs as many columns as it has
            // sessions.
            day.push_back(minutes(static_cast<std::uint64_t>(i), at(10, 9, i % 60), 90));
        }
        expectApart(day);
        // The columns share out the day's width between them, from its first point on.
        const auto frames = Layout::framesForDay(day, d, now, wallTimes);
        double right = 0;
        for (const auto& frame : frames) right = std::max(right, frame.x + frame.width);
        EXPECT_DOUBLE_EQ(frames.front().x, left + Layout::inset);
        EXPECT_GE(right, left + Layout::sharedDayWidth - 1e-9);
    }
    {
        SCOPED_TRACE("a busy day of chains and groups");
        std::vector<SessionRecord> day;
        // A fixed seed gives the same busy day on every run.
        std::uint32_t seed = 12345;
        const auto next = [&](std::uint32_t bound) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        for (std::uint64_t i = 0; i < 80; ++i) {
            // Starts fall in the first 22 hours of the day; lengths range from 5 to 124 minutes.
            const int start = static_cast<int>(next(22 * 60));
            day.push_back(minutes(i, at(10, start / 60, start % 60), 5 + next(120)));
        }
        expectApart(day);
    }
}

// A 60-minute session with an activity gets no line, a 61-minute one does, and the 61-minute one
// loses it again once its activities are gone.
TEST(SessionBlockLayoutTest, ActivityLineOnlyOnBlocksTallerThanAnHour) {
    const Date now = at(11, 14, 30);
    auto hour = minutes(1, at(10, 9), 60);
    hour.activities = {activity(1, "A")};
    auto longer = minutes(2, at(10, 9), 61);
    longer.activities = hour.activities;
    EXPECT_FALSE(Layout::showsActivityLine(hour, now));
    EXPECT_TRUE(Layout::showsActivityLine(longer, now));
    longer.activities.clear();
    EXPECT_FALSE(Layout::showsActivityLine(longer, now));
}

TEST(SessionBlockLayoutTest, ColoursFollowTheKindAndTheTask) {
    using C = Layout::Color;
    // With no task, a pomodoro is blue and a free-form session is gray.
    auto pomodoro = minutes(1, at(10, 9), 25);
    pomodoro.sessionType = SessionType::pomodoro(25, BreakType::shortBreak);
    const auto freeForm = minutes(2, at(10, 9), 25);
    EXPECT_EQ(Layout::colorForRecord(pomodoro), C::blue);
    EXPECT_EQ(Layout::colorForRecord(freeForm), C::gray);

    const std::set<C> pomodoroPalette{C::blue, C::purple, C::orange, C::pink, C::teal, C::indigo, C::cyan, C::green};
    const std::set<C> freeFormPalette{C::gray, C::brown, C::mint};
    std::set<C> seen;
    // The same task gives the same colour whatever the record's id or start. Pomodoros draw from
    // eight colours and free-form sessions from three.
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
    // Five activities on a 47-minute free-form session: the tooltip lists the first three and then
    // counts the other two.
    auto five = minutes(2, at(10, 9), 47);
    for (std::uint64_t i = 1; i <= 5; ++i) five.activities.push_back(activity(i, "commit " + std::to_string(i)));
    // Lasts 25 minutes but carries 30 focus minutes, so the tooltip shows both numbers.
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

// Told with the block, so that a screen-reader user knows when each session was.
TEST(SessionBlockLayoutTest, WhenTextsNameTheDayAndTheWallTimes) {
    // The day label is passed to `whenText` as it stands; an end on a later day adds that day's
    // month and day before the time.
    const DayWallTimes wallTimes(at(10, 12), berlin);
    struct Case {
        const char* label;
        SessionRecord record;
        std::string expected;
    };
    const Case cases[] = {
        {"within the day", minutes(1, at(10, 9, 15), 45), "6/10(火) 9:15 - 10:00"},
        {"minutes below ten", minutes(2, at(10, 9, 5), 3), "6/10(火) 9:05 - 9:08"},
        {"from midnight", minutes(3, at(10, 0), 30), "6/10(火) 0:00 - 0:30"},
        {"into the next day", minutes(4, at(10, 23, 30), 90), "6/10(火) 23:30 - 6/11 1:00"},
        {"running", session(5, at(10, 13), std::nullopt), "6/10(火) 13:00 - now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Layout::whenText(c.record, "6/10(火)", wallTimes), c.expected);
    }
}

}  // namespace
}  // namespace tavlen
