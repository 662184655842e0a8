/*
 * Checks the icons the task list uses: each named symbol exists and draws a 32-pixel image that is
 * partly but not wholly painted. Symbols::pixmap returns the cached pixmap for a repeated name,
 * size, colour and scale, and a change to any one of these gives a different drawing.
 */
#include "ui/Symbols.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

#include <vector>

namespace tavlen {
namespace {

TEST(TaskSymbolsTest, EverySymbolOfTheTaskListHasAnIconThatDrawsSomething) {
    for (const char* name :
         {"checkmark.circle.fill", "circle", "note.text", "pencil", "shippingbox", "star", "star.fill", "trash"}) {
        ASSERT_TRUE(Symbols::exists(name)) << name;
        const QImage image = Symbols::pixmap(name, 32, Qt::white).toImage();
        // Counts the pixels with non-zero alpha; more than 40 of the 1024 must be painted.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(painted, 40) << name;
        // A filled mark keeps its cut-out: not every pixel is painted.
        EXPECT_LT(painted, 32 * 32) << name;
    }
}

TEST(TaskSymbolsTest, EachSymbolIsDrawnOncePerSizeColourAndScale) {
    // Size 16 at scale 2.0 is drawn 32 by 32 device pixels, as the checks at the end confirm.
    const QPixmap star = Symbols::pixmap("star", 16, Qt::yellow, 2.0);
    // Asked again, the same drawing comes back, not a new one.
    EXPECT_EQ(Symbols::pixmap("star", 16, Qt::yellow, 2.0).cacheKey(), star.cacheKey());
    struct Case {
        const char* differs;
        QPixmap pixmap;
    };
    const std::vector<Case> others{
        {"name", Symbols::pixmap("star.fill", 16, Qt::yellow, 2.0)},
        {"size", Symbols::pixmap("star", 18, Qt::yellow, 2.0)},
        {"colour", Symbols::pixmap("star", 16, Qt::red, 2.0)},
        {"scale", Symbols::pixmap("star", 16, Qt::yellow, 1.0)},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.differs);
        // Both the cache key and the pixels must differ, so a new drawing is more than a copy
        // under a new key.
        EXPECT_NE(other.pixmap.cacheKey(), star.cacheKey());
        EXPECT_NE(other.pixmap.toImage(), star.toImage());
    }
    EXPECT_EQ(star.devicePixelRatio(), 2.0);
    EXPECT_EQ(star.size(), QSize(32, 32));
}

}  // namespace
}  // namespace tavlen
