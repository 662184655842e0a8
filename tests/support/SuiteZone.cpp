/*
 * Sets TZ from $TAVLEN_DEFAULT_TZ, but leaves a TZ that is already set alone.
 */
#include "support/SuiteZone.h"

#include <cstdlib>

namespace tavlen::testing {

void useSuiteZone() {
    if (const char* zone = std::getenv("TAVLEN_DEFAULT_TZ"); zone != nullptr) setenv("TZ", zone, /*overwrite=*/0);
}

}  // namespace tavlen::testing
