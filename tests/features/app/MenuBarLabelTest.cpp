/*
 * Tests the menu-bar label: times are minutes that never fold into hours with two-digit seconds,
 * past zero written after a plus, and each stage gets its symbol, with time shown only while
 * clocked in.
 */
#include "features/app/MenuBarLabel.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavlen {
namespace {

TEST(MenuBarLabelTest, FormatsTheTimeLeftWithUnfoldedMinutesAndOvertimeAfterAPlus) {
    // The int64 minimum has no positive int64 twin; its 9223372036854775808 seconds are
    // 153722867280912930 minutes and 8 seconds.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {1500, "25:00"}, {1499, "24:59"},  {59, "0:59"},
        {0, "0:00"},     {6000, "100:00"}, {-1, "+0:01"},
        {-60, "+1:00"},  {-75, "+1:15"},   {std::numeric_limits<std::int64_t>::min(), "+153722867280912930:08"},
    };
    for (const auto& c : cases) EXPECT_EQ(MenuBarLabel::formatTime(c.seconds), c.text) << c.seconds;
}

TEST(MenuBarLabelTest, ShowsTheStageSymbolAndTheTimeOnlyWhileClockedIn) {
    EXPECT_EQ(MenuBarLabel::of(SessionStatus::clockedOut()), (MenuBarLabel{"timer", ""}));
    EXPECT_EQ(MenuBarLabel::of(SessionStatus::focusing(1499)), (MenuBarLabel{"brain.head.profile", "24:59"}));
    EXPECT_EQ(MenuBarLabel::of(SessionStatus::breakTime(0)), (MenuBarLabel{"cup.and.saucer.fill", "0:00"}));
    EXPECT_EQ(MenuBarLabel::of(SessionStatus::longBreak(-75)), (MenuBarLabel{"cup.and.saucer.fill", "+1:15"}));
}

}  // namespace
}  // namespace tavlen
