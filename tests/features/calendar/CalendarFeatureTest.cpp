#include "features/calendar/CalendarFixture.h"
#include "support/TestStore.h"

#include <stdexcept>

namespace tavlen {
namespace {

using Feature = CalendarFeature;
using CalendarStore = testing::TestStore<Feature>;

class CalendarFeatureTest : public testing::CalendarFixture {
protected:
    std::unique_ptr<CalendarStore> makeStore(Feature::State initial = {}) {
        return std::make_unique<CalendarStore>(initial, Feature(), dependencies());
    }
};

// The load asks for the whole week, both ends included, and files each session under the
// day it started, newest first as the storage gives them.
TEST_F(CalendarFeatureTest, AppearingLoadsTheWeekGroupedByStartDay) {
    setNow(at(2025, 6, 11, 14, 30));  // a Wednesday; the week runs from 9 to 16 June
    const auto beforeWeek = session(1, "ended before", at(2025, 6, 8, 20), at(2025, 6, 8, 23, 59));
    const auto acrossMidnight = session(2, "across midnight", at(2025, 6, 8, 23), at(2025, 6, 9, 1));
    const auto morning = session(3, "morning", at(2025, 6, 10, 9), at(2025, 6, 10, 10));
    const auto evening = session(4, "evening", at(2025, 6, 10, 18), at(2025, 6, 10, 19));
    const auto stillRunning = session(5, "running for weeks", at(2025, 5, 20, 9), std::nullopt);
    const auto nextMonday = session(6, "next Monday", at(2025, 6, 16), at(2025, 6, 16, 1));
    const auto afterWeek = session(7, "after", at(2025, 6, 16, 0, 1), at(2025, 6, 16, 2));
    for (const auto& r : {beforeWeek, acrossMidnight, morning, evening, stillRunning, nextMonday, afterWeek}) add(r);

    auto store = makeStore();
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    const Feature::WeeklyRecords expected{
        {at(2025, 5, 20), {stillRunning}},
        {at(2025, 6, 8), {acrossMidnight}},
        {at(2025, 6, 10), {evening, morning}},
        {at(2025, 6, 16), {nextMonday}},
    };
    store->receive(Feature::LoadWeeklyData{0, at(2025, 6, 9), expected}, [&](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = expected;
    });
    EXPECT_EQ(askedRanges(), (std::vector<DateRange>{{at(2025, 6, 9), at(2025, 6, 16)}}));

    // An empty week empties the map: weeks before the running session began hold nothing.
    Feature::State before;
    before.weekOffset = -10;
    before.weeklyRecords = expected;
    auto earlier = makeStore(before);
    earlier->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    earlier->receive(Feature::LoadWeeklyData{-10, at(2025, 3, 31), {}}, [](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = {};
    });
}

// The buttons move by whole calendar weeks, also across a daylight-saving change, clear
// the selected day, and each loads its week.
TEST_F(CalendarFeatureTest, WeekButtonsMoveTheOffsetAndLoadThatWeek) {
    setNow(at(2025, 4, 2, 12));  // the week of 31 March; the one before holds the spring change
    Feature::State initial;
    initial.selectedDate = at(2025, 4, 1);
    auto store = makeStore(initial);
    store->send(Feature::PreviousWeekTapped{}, [](auto& s) {
        s.weekOffset = -1;
        s.selectedDate = std::nullopt;
        s.isLoading = true;
    });
    store->receive(Feature::LoadWeeklyData{-1, at(2025, 3, 24), {}}, [](auto& s) { s.isLoading = false; });
    store->send(Feature::PreviousWeekTapped{}, [](auto& s) {
        s.weekOffset = -2;
        s.isLoading = true;
    });
    store->receive(Feature::LoadWeeklyData{-2, at(2025, 3, 17), {}}, [](auto& s) { s.isLoading = false; });
    store->send(Feature::NextWeekTapped{}, [](auto& s) {
        s.weekOffset = -1;
        s.isLoading = true;
    });
    store->receive(Feature::LoadWeeklyData{-1, at(2025, 3, 24), {}}, [](auto& s) { s.isLoading = false; });
    // Appearing again keeps the week and loads it again.
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    store->receive(Feature::LoadWeeklyData{-1, at(2025, 3, 24), {}}, [](auto& s) { s.isLoading = false; });

    const auto ranges = askedRanges();
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[0], (DateRange{at(2025, 3, 24), at(2025, 3, 31)}));
    EXPECT_EQ(ranges[0].upperBound - ranges[0].lowerBound, 167 * 3600.0);
    EXPECT_EQ(ranges[1], (DateRange{at(2025, 3, 17), at(2025, 3, 24)}));
}

// A slow load of a week no longer shown neither replaces the records of the week shown
// now nor ends its loading state.
TEST_F(CalendarFeatureTest, ALoadOfAWeekNoLongerShownIsDropped) {
    setNow(at(2025, 6, 11, 14, 30));
    const auto thisWeek = session(1, "this week", at(2025, 6, 10, 9), at(2025, 6, 10, 10));
    const auto lastWeek = session(2, "last week", at(2025, 6, 3, 9), at(2025, 6, 3, 10));
    add(thisWeek);
    add(lastWeek);
    holdWeekStarting(at(2025, 6, 9));
    holdWeekStarting(at(2025, 6, 2));

    auto store = makeStore();
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    store->send(Feature::PreviousWeekTapped{}, [](auto& s) { s.weekOffset = -1; });
    release(at(2025, 6, 9));
    store->receive(Feature::LoadWeeklyData{0, at(2025, 6, 9), Feature::WeeklyRecords{{at(2025, 6, 10), {thisWeek}}}});
    release(at(2025, 6, 2));
    const Feature::WeeklyRecords lastWeeks{{at(2025, 6, 3), {lastWeek}}};
    store->receive(Feature::LoadWeeklyData{-1, at(2025, 6, 2), lastWeeks}, [&](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = lastWeeks;
    });
}

// A load that began on Sunday evening and ends after midnight belongs to a week that is
// no longer the current one: the calendar loads the new week instead of showing the old
// week's sessions under the new week's columns.
TEST_F(CalendarFeatureTest, ALoadOverSundayMidnightLoadsTheNewWeek) {
    setNow(at(2025, 6, 15, 23, 59));
    const auto sunday = session(1, "sunday", at(2025, 6, 15, 20), at(2025, 6, 15, 21));
    const auto monday = session(2, "monday", at(2025, 6, 16, 0, 30), std::nullopt);
    add(sunday);
    add(monday);
    holdWeekStarting(at(2025, 6, 9));

    auto store = makeStore();
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    setNow(at(2025, 6, 16, 0, 45));
    release(at(2025, 6, 9));
    store->receiveCase<Feature::LoadWeeklyData>();  // the old week's: dropped, still loading
    EXPECT_TRUE(store->state().isLoading);
    const Feature::WeeklyRecords newWeek{{at(2025, 6, 16), {monday}}};
    store->receive(Feature::LoadWeeklyData{0, at(2025, 6, 16), newWeek}, [&](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = newWeek;
    });
}

TEST_F(CalendarFeatureTest, AFailedLoadKeepsTheRecordsAndLogsOneLine) {
    setNow(at(2025, 6, 11, 14, 30));
    const auto thisWeek = session(1, "this week", at(2025, 6, 10, 9), at(2025, 6, 10, 10));
    add(thisWeek);
    auto failing = std::make_shared<std::atomic<bool>>(false);
    auto store = std::make_unique<CalendarStore>(Feature::State{}, Feature(), [&](DependencyValues& values) {
        dependencies()(values);
        auto storage = values.get<SessionRecordStorage>();
        storage.getRecords = [inner = storage.getRecords, failing](const std::optional<DateRange>& range) {
            if (failing->load()) throw std::runtime_error("database is \"locked\"\nretry later");
            return inner(range);
        };
        values.set<SessionRecordStorage>(storage);
    });
    const Feature::WeeklyRecords loaded{{at(2025, 6, 10), {thisWeek}}};
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    store->receive(Feature::LoadWeeklyData{0, at(2025, 6, 9), loaded}, [&](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = loaded;
    });

    failing->store(true);
    store->send(Feature::OnAppear{}, [](auto& s) { s.isLoading = true; });
    ::testing::internal::CaptureStdout();
    store->receive(Feature::LoadWeeklyData{0, at(2025, 6, 9), CalendarError{"database is \"locked\"\nretry later"}},
                   [](auto& s) { s.isLoading = false; });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to load records: CalendarError(message: \"database is \\\"locked\\\"\\nretry later\")\n");
}

TEST_F(CalendarFeatureTest, AWeekOutsideTheCalendarLoadsAsEmpty) {
    setNow(at(2025, 6, 11, 14, 30));
    add(session(1, "this week", at(2025, 6, 10, 9), at(2025, 6, 10, 10)));
    Feature::State initial;
    initial.weekOffset = INT64_MAX;
    initial.weeklyRecords = {{at(2025, 6, 10), {}}};
    auto store = makeStore(initial);
    store->send(Feature::NextWeekTapped{}, [](auto& s) { s.isLoading = true; });  // stays at the limit
    store->receive(Feature::LoadWeeklyData{INT64_MAX, std::nullopt, {}}, [](auto& s) {
        s.isLoading = false;
        s.weeklyRecords = {};
    });
    EXPECT_TRUE(askedRanges().empty());
}

TEST_F(CalendarFeatureTest, SelectingADayTogglesIt) {
    auto store = makeStore();
    const Date day = at(2025, 6, 10);
    store->send(Feature::SelectDate{std::nullopt});
    store->send(Feature::SelectDate{day}, [&](auto& s) { s.selectedDate = day; });
    store->send(Feature::SelectDate{at(2025, 6, 11)}, [&](auto& s) { s.selectedDate = at(2025, 6, 11); });
    store->send(Feature::SelectDate{at(2025, 6, 11)}, [](auto& s) { s.selectedDate = std::nullopt; });
}

}  // namespace
}  // namespace tavlen
