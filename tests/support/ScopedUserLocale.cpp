/*
 * Swaps ICU's default locale for the given one and restores the saved default on destruction.
 */
#include "support/ScopedUserLocale.h"

#include <stdexcept>
#include <string>

namespace tavlen::testing {

ScopedUserLocale::ScopedUserLocale(const char* name) : previous_(icu::Locale::getDefault()) {
    const icu::Locale locale(name);
    // ICU marks a name it cannot parse as bogus instead of failing.
    if (locale.isBogus()) throw std::invalid_argument(std::string("no locale ") + name);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU does not take the locale ") + name);
}

ScopedUserLocale::~ScopedUserLocale() {
    UErrorCode status = U_ZERO_ERROR;
    // The status is not checked: a destructor must not throw.
    icu::Locale::setDefault(previous_, status);
}

}  // namespace tavlen::testing
