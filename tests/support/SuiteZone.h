#pragma once

namespace tavlen::testing {

// Gives the test program the suite's time zone, $TAVLEN_DEFAULT_TZ, unless $TZ names one:
// the suite runs in one zone by default and in any other on request. Call it before
// anything reads the zone.
void useSuiteZone();

}  // namespace tavlen::testing
