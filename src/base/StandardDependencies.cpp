/*
 * Gives each dependency key its live value and a repeatable test value: a manual clock, a constant
 * date, a fixed UTC calendar and counted identifiers.
 */
#include "base/StandardDependencies.h"

#include "base/ContinuousClock.h"
#include "base/ManualClock.h"

#include <atomic>

namespace tavlen {

ClockKey::Value ClockKey::liveValue() { return std::make_shared<ContinuousClock>(); }
ClockKey::Value ClockKey::testValue() { return std::make_shared<ManualClock>(); }

NowKey::Value NowKey::liveValue() {
    return [] { return Date::now(); };
}
NowKey::Value NowKey::testValue() { return constant(Date(0)); }
NowKey::Value NowKey::constant(Date date) {
    return [date] { return date; };
}

CalendarKey::Value CalendarKey::liveValue() {
    return [] { return LocalCalendar::current(); };
}
CalendarKey::Value CalendarKey::testValue() { return fixed(LocalCalendar::utc()); }
CalendarKey::Value CalendarKey::fixed(LocalCalendar calendar) {
    return [calendar] { return calendar; };
}

UuidKey::Value UuidKey::liveValue() {
    return [] { return Uuid::random(); };
}
UuidKey::Value UuidKey::testValue() { return incrementing(); }
UuidKey::Value UuidKey::incrementing() {
    // Held by shared pointer so every copy of the returned function draws from one counter;
    // fetch_add returns the old value, so calls give fromInt(0), fromInt(1), and so on.
    auto next = std::make_shared<std::atomic<std::uint64_t>>(0);
    return [next] { return Uuid::fromInt(next->fetch_add(1)); };
}

}  // namespace tavlen
