/*
 * These helpers unwrap calendar results with value(), which throws when a zone is unknown or a
 * date is invalid.
 */
#include "support/TestDates.h"

namespace tavlen::testing {

LocalCalendar zone(const char* name) { return LocalCalendar::named(name).value(); }

Date utc(int year, unsigned month, unsigned day, int hour, int minute, double second) {
    return LocalCalendar::utc().date(year, month, day, hour, minute, second).value();
}

}  // namespace tavlen::testing
