/*
 * Converts between Date and the system clock through Unix seconds: microseconds on the way in, and
 * clamping to the clock's range on the way out.
 */
#include "base/Date.h"

#include <cmath>
#include <limits>

namespace tavlen {

Date Date::now() { return fromSysTime(std::chrono::system_clock::now()); }

Date Date::fromSysTime(std::chrono::system_clock::time_point time) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return fromUnix(static_cast<double>(micros) / 1e6);
}

std::chrono::system_clock::time_point Date::sysTime() const {
    using std::chrono::system_clock;
    using Rep = system_clock::duration::rep;
    // Seconds times den/num gives the clock's ticks; with nanosecond ticks (1/1e9), Unix second
    // 1.5 becomes 1.5e9.
    const double ticks = unixSeconds() * static_cast<double>(system_clock::period::den) /
                         static_cast<double>(system_clock::period::num);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Converting NaN or an out-of-range double to an integer is undefined, so NaN gives the epoch
    // and the other out-of-range values the clock's ends.
    if (std::isnan(ticks)) return system_clock::time_point{};
    if (ticks >= limit) return system_clock::time_point::max();
    if (ticks <= -limit) return system_clock::time_point::min();
    return system_clock::time_point(system_clock::duration(static_cast<Rep>(ticks)));
}

}  // namespace tavlen
