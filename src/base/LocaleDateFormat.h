#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <string>

namespace tavlen {

// Dates written the way the user's locale writes them (ICU's default locale, taken from
// the environment), unlike the fixed patterns of DateFormat.
class LocaleDateFormat {
public:
    // The locale's medium date style without a time, as "Jan 15, 2025" in English.
    static std::string mediumDate(Date date, const LocalCalendar& calendar);
};

}  // namespace tavlen
