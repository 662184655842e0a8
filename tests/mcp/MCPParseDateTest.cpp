/*
 * Runs mcpParseDate over a table of texts. Each text is paired with the Date it should give in the
 * Berlin calendar, or with nullopt where the text must be refused.
 */
#include "base/LocalCalendar.h"
#include "mcp/tools/MCPParseDate.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

TEST(MCPParseDate, ReadsZonedLocalAndDayForms) {
    const auto berlin = *LocalCalendar::named("Europe/Berlin");
    // An offset is turned into Berlin wall time: 09:30+09:00 is 00:30 UTC, which is 02:30 at
    // Berlin's summer +02:00 and the same instant as the Z line. A text with no offset is taken as
    // Berlin time.
    const struct {
        const char* text;
        std::optional<Date> date;
    } cases[] = {
        {"2024-05-01T09:30:00+09:00", berlin.date(2024, 5, 1, 2, 30)},
        {"2024-05-01T00:30:00Z", berlin.date(2024, 5, 1, 2, 30)},
        {"2024-05-01T09:30:00", berlin.date(2024, 5, 1, 9, 30)},
        {"2024-05-01", berlin.date(2024, 5, 1)},
        // The day the clocks go forward still starts at midnight.
        {"2024-03-31", berlin.date(2024, 3, 31)},
        {"2024-05-01T09:30:00.5Z", std::nullopt},
        {"2024-05-01 09:30:00", std::nullopt},
        {"05/01/2024", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"2024-05-01T24:00:00", std::nullopt},
        {"2024-05-01x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(mcpParseDate(testCase.text, berlin), testCase.date) << testCase.text;
}

}  // namespace
}  // namespace tavlen
