#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/timer/StageProgressBar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <limits>

namespace tavlen {
namespace {

TEST(StageProgressBarTest, TheFillGlidesToANewValueInsteadOfJumping) {
    StageProgressBar bar;
    bar.resize(300, StageProgressBar::barHeight);
    bar.show();
    bar.setProgress(0.5, Theme::blue());
    // Nothing has run on the event loop yet: the glide has only begun.
    EXPECT_DOUBLE_EQ(bar.shownProgress(), 0.0);
    EXPECT_DOUBLE_EQ(bar.targetProgress(), 0.5);
    ASSERT_TRUE(testing::eventually([&] { return bar.shownProgress(); }, 0.5, 10000));
    // Turning red in overtime is no glide.
    bar.setProgress(1.0, Theme::red());
    EXPECT_EQ(bar.fillColor(), Theme::red());
    ASSERT_TRUE(testing::eventually([&] { return bar.shownProgress(); }, 1.0, 10000));
}

TEST(StageProgressBarTest, MovesAtOnceWhereNoGlideCouldBeSeen) {
    StageProgressBar bar;
    bar.resize(300, StageProgressBar::barHeight);
    bar.show();
    // A tick of a 25-minute stage moves the fill by a fifth of a pixel.
    bar.setProgress(1.0 / 1500, Theme::blue());
    EXPECT_DOUBLE_EQ(bar.shownProgress(), 1.0 / 1500);
    bar.hide();
    bar.setProgress(0.75, Theme::blue());
    EXPECT_DOUBLE_EQ(bar.shownProgress(), 0.75);
}

TEST(StageProgressBarTest, KeepsTheFillWithinTheTrack) {
    StageProgressBar bar;
    const struct {
        double given;
        double kept;
    } cases[] = {{-29, 0},
                 {1.5, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {0.25, 0.25}};
    for (const auto& c : cases) {
        bar.setProgress(c.given, Theme::blue());
        EXPECT_DOUBLE_EQ(bar.targetProgress(), c.kept) << c.given;
    }
}

}  // namespace
}  // namespace tavlen
