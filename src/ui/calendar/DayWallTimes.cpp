#include "ui/calendar/DayWallTimes.h"

#include <cmath>

namespace tavlen {

DayWallTimes::DayWallTimes(Date instant, const LocalCalendar& calendar)
    : calendar_(calendar), day_(calendar.dayWithOneOffset(instant)) {
    if (!day_) return;
    start_ = calendar_.components(day_->first);
    // A day starts on a whole second; where midnight does not exist, later than 0:00.
    startSecondOfDay_ = start_.hour * 3600LL + start_.minute * 60LL + static_cast<long long>(start_.second);
}

LocalDateTime DayWallTimes::components(Date date) const {
    if (!day_ || !(date >= day_->first && date < day_->second)) return calendar_.components(date);
    // Whole seconds and their fraction as the calendar splits them, so that the seconds
    // read the same.
    const double seconds = date.secondsSinceReferenceDate();
    const double whole = std::floor(seconds);
    const long long secondOfDay =
        startSecondOfDay_ + static_cast<long long>(whole - day_->first.secondsSinceReferenceDate());
    LocalDateTime wall = start_;
    wall.hour = static_cast<int>(secondOfDay / 3600);
    wall.minute = static_cast<int>(secondOfDay / 60 % 60);
    wall.second = static_cast<double>(secondOfDay % 60) + (seconds - whole);
    return wall;
}

}  // namespace tavlen
