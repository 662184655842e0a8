#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

namespace tavlen::testing {

// The calendar of a zone the system's time zone database has.
LocalCalendar zone(const char* name);

// A valid moment given in UTC.
Date utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, double second = 0);

}  // namespace tavlen::testing
