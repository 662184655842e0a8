/*
 * Checks how Uuid parses, prints and generates identifiers, and how Date converts to Unix seconds
 * and the system clock. Parsing accepts only the hyphenated 36-character form, in either case, and
 * printing writes upper case.
 */
#include "base/Date.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tavlen {
namespace {

TEST(UuidTest, ReadsEitherCaseAndWritesCanonicalUpperCase) {
    const auto id = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Printing and parsing again must give back an equal value.
    EXPECT_EQ(Uuid::parse(id->toString()), id);
}

TEST(UuidTest, RefusesEverythingButTheCanonicalForm) {
    // Each text breaks one rule: an empty string, missing hyphens, 35 or 37 characters, a non-hex
    // digit, a wrong separator, braces, a hyphen where a digit belongs, a non-ASCII byte, a
    // leading hyphen or a trailing space.
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                             "E621E1F8_C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E-F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5\xff",
                             "-621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5 "}) {
        EXPECT_FALSE(Uuid::parse(text)) << text;
    }
}

TEST(UuidTest, RandomIdentifiersAreVersionFourAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto id = Uuid::random();
        // Index 14 is the first character of the third group (8 + 1 + 4 + 1), where the version
        // digit goes.
        EXPECT_EQ(id.toString()[14], '4');
        seen.insert(id);
    }
    // A std::set drops equal values, so 1000 entries means every draw was distinct.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(DateTest, CountsSecondsFromTheStartOf2001AndClampsTheSystemClock) {
    EXPECT_EQ(Date(0).unixSeconds(), 978307200.0);
    EXPECT_EQ(Date::fromUnix(978307200.5), Date(0.5));
    // Date(-1) is one second before Date(0), so 978307200 − 1 = 978307199.
    EXPECT_EQ(Date(-1).sysTime().time_since_epoch(), std::chrono::seconds(978307199));
    // Values beyond what the system clock can hold are clamped to its max and min, not overflowed.
    EXPECT_EQ(Date(1e300).sysTime(), std::chrono::system_clock::time_point::max());
    EXPECT_EQ(Date(-1e300).sysTime(), std::chrono::system_clock::time_point::min());
    // NaN maps to the clock's zero time point.
    EXPECT_EQ(Date(std::nan("")).sysTime(), std::chrono::system_clock::time_point{});
}

}  // namespace
}  // namespace tavlen
