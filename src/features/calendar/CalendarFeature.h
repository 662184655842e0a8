#pragma once

#include "base/Date.h"
#include "base/Effect.h"
#include "base/LocalCalendar.h"
#include "features/calendar/CalendarError.h"
#include "features/calendar/CalendarWeek.h"
#include "model/SessionRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tavlen {

// The work calendar: which week is shown, and that week's sessions filed under the day on
// which each started. It reads the sessions and writes nothing.
class CalendarFeature {
public:
    // The start of a local day to that day's sessions, newest start first.
    using WeeklyRecords = std::map<Date, std::vector<SessionRecord>>;

    struct State {
        std::int64_t weekOffset = 0;  // whole weeks from the current one
        std::optional<Date> selectedDate;
        WeeklyRecords weeklyRecords;
        bool isLoading = false;
        bool operator==(const State&) const = default;
    };

    struct OnAppear {
        bool operator==(const OnAppear&) const = default;
    };
    struct PreviousWeekTapped {
        bool operator==(const PreviousWeekTapped&) const = default;
    };
    struct NextWeekTapped {
        bool operator==(const NextWeekTapped&) const = default;
    };
    struct SelectDate {
        std::optional<Date> date;
        bool operator==(const SelectDate&) const = default;
    };
    // A load's result, tagged with the week it was started for: as an offset, and as the
    // calendar placed that offset then (none when it could not).
    struct LoadWeeklyData {
        std::int64_t weekOffset = 0;
        std::optional<Date> weekStart;
        std::variant<WeeklyRecords, CalendarError> result;
        bool operator==(const LoadWeeklyData&) const = default;
    };
    using Action = std::variant<OnAppear, PreviousWeekTapped, NextWeekTapped, SelectDate, LoadWeeklyData>;

    // Main thread only.
    Effect<Action> reduce(State& state, const Action& action);

    // The week `offset` weeks from the current one, by the current calendar and time.
    static std::optional<CalendarWeek> shownWeek(std::int64_t offset);
    // Each record under the start of the day of its start, in the order given. Takes the
    // records to move them into their days: a busy week holds thousands.
    static WeeklyRecords groupByStartDay(std::vector<SessionRecord> records, const LocalCalendar& calendar);

private:
    static Effect<Action> loadWeeklyRecords(std::int64_t offset);
    static Effect<Action> apply(State& state, const LoadWeeklyData& load);
};

}  // namespace tavlen
