#pragma once

#include "base/Clock.h"
#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "base/Uuid.h"

#include <functional>
#include <memory>

namespace tavlen {

// The monotonic clock that effects sleep and tick on.
struct ClockKey {
    using Value = std::shared_ptr<Clock>;
    static Value liveValue();
    // A manual clock nobody advances: its sleeps end only when cancelled.
    static Value testValue();
};

// The wall clock: the current point in time.
struct NowKey {
    using Value = std::function<Date()>;
    static Value liveValue();
    // Always 1 January 2001 00:00:00 UTC.
    static Value testValue();
    static Value constant(Date date);
};

// The user's calendar: the zone in which days and weeks begin. Read at each use, so that a
// change of the system's zone applies from then on.
struct CalendarKey {
    using Value = std::function<LocalCalendar()>;
    static Value liveValue();
    // UTC.
    static Value testValue();
    static Value fixed(LocalCalendar calendar);
};

// Makes identifiers for new records.
struct UuidKey {
    using Value = std::function<Uuid()>;
    static Value liveValue();
    // 00000000-0000-0000-0000-000000000000, ...001, ... counting up, thread-safe.
    static Value testValue();
    static Value incrementing();
};

}  // namespace tavlen
