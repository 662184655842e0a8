#include "features/calendar/CalendarFeature.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "model/Saturating.h"
#include "storage/SessionRecordStorage.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <iterator>
#include <utility>

namespace tavlen {
namespace {

using CalendarAction = CalendarFeature::Action;
using CalendarEffect = Effect<CalendarAction>;

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

std::optional<CalendarWeek> CalendarFeature::shownWeek(std::int64_t offset) {
    return CalendarWeek::containing(dependency<NowKey>()(), offset, dependency<CalendarKey>()());
}

CalendarFeature::WeeklyRecords CalendarFeature::groupByStartDay(std::vector<SessionRecord> records,
                                                                const LocalCalendar& calendar) {
    WeeklyRecords byDay;
    // Records come sorted, so they come in runs of one day: each run moves into its day's
    // list at once, and while the day keeps one offset, its span tells where the run
    // ends without asking the zone per record.
    for (auto first = records.begin(); first != records.end();) {
        const Date day = calendar.startOfDay(first->startTime);
        const auto span = calendar.dayWithOneOffset(day);
        const auto last = std::find_if_not(first + 1, records.end(), [&](const SessionRecord& record) {
            return span ? record.startTime >= span->first && record.startTime < span->second
                        : calendar.startOfDay(record.startTime) == day;
        });
        auto& list = byDay[day];
        list.insert(list.end(), std::make_move_iterator(first), std::make_move_iterator(last));
        first = last;
    }
    return byDay;
}

CalendarEffect CalendarFeature::loadWeeklyRecords(std::int64_t offset) {
    // The week is placed when the action is handled, so that its result names the week
    // that the reducer compares it with.
    const LocalCalendar calendar = dependency<CalendarKey>()();
    const auto week = CalendarWeek::containing(dependency<NowKey>()(), offset, calendar);
    return CalendarEffect::run([offset, week, calendar,
                                storage = dependency<SessionRecordStorage>()](const Send<CalendarAction>& send) {
        if (!week) {
            send(LoadWeeklyData{offset, std::nullopt, WeeklyRecords{}});
            return;
        }
        try {
            send(LoadWeeklyData{offset, week->start,
                                groupByStartDay(storage.getRecords(DateRange{week->start, week->end}), calendar)});
        } catch (...) {
            send(LoadWeeklyData{offset, week->start, CalendarError{describe(std::current_exception())}});
        }
    });
}

CalendarEffect CalendarFeature::apply(State& state, const LoadWeeklyData& load) {
    // The user moved on: the load for the week shown now is still running and ends the
    // loading state itself.
    if (load.weekOffset != state.weekOffset) return CalendarEffect::none();
    // The current week changed while this load ran (a Sunday midnight passed): the same
    // offset now names the next week, so load that one instead.
    const auto week = shownWeek(state.weekOffset);
    if (load.weekStart != (week ? std::optional<Date>(week->start) : std::nullopt)) {
        return loadWeeklyRecords(state.weekOffset);
    }
    state.isLoading = false;
    if (const auto* records = std::get_if<WeeklyRecords>(&load.result)) {
        state.weeklyRecords = *records;
    } else {
        std::cout << "Failed to load records: " << std::get<CalendarError>(load.result).debugText() << std::endl;
    }
    return CalendarEffect::none();
}

CalendarEffect CalendarFeature::reduce(State& state, const CalendarAction& action) {
    if (std::holds_alternative<OnAppear>(action)) {
        state.isLoading = true;
        return loadWeeklyRecords(state.weekOffset);
    }
    if (std::holds_alternative<PreviousWeekTapped>(action) || std::holds_alternative<NextWeekTapped>(action)) {
        state.weekOffset = saturatingAdd(state.weekOffset, std::holds_alternative<NextWeekTapped>(action) ? 1 : -1);
        state.selectedDate = std::nullopt;
        state.isLoading = true;
        return loadWeeklyRecords(state.weekOffset);
    }
    if (const auto* select = std::get_if<SelectDate>(&action)) {
        state.selectedDate = select->date == state.selectedDate ? std::nullopt : select->date;
        return CalendarEffect::none();
    }
    return apply(state, std::get<LoadWeeklyData>(action));
}

}  // namespace tavlen
