#pragma once

#include <chrono>
#include <compare>

namespace tavlen {

// A point in time: seconds since 1 January 2001 00:00:00 UTC, as a double, the form
// the stored files use. Negative values are earlier instants.
class Date {
public:
    // Seconds from the Unix epoch to 1 January 2001 00:00:00 UTC.
    static constexpr double referenceToUnix = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static Date now();
    static constexpr Date fromUnix(double unixSeconds) { return Date(unixSeconds - referenceToUnix); }
    static Date fromSysTime(std::chrono::system_clock::time_point time);

    constexpr double secondsSinceReferenceDate() const { return seconds_; }
    constexpr double unixSeconds() const { return seconds_ + referenceToUnix; }
    // The instant on the system clock; instants beyond its range are clamped.
    std::chrono::system_clock::time_point sysTime() const;

    constexpr Date operator+(double seconds) const { return Date(seconds_ + seconds); }
    constexpr Date operator-(double seconds) const { return Date(seconds_ - seconds); }
    constexpr double operator-(Date other) const { return seconds_ - other.seconds_; }
    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace tavlen
