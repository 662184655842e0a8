#include "ui/Symbols.h"

#include <gtest/gtest.h>
#include <QImage>

namespace tavlen {
namespace {

TEST(TaskSymbolsTest, EverySymbolOfTheTaskListHasAnIconThatDrawsSomething) {
    for (const char* name :
         {"checkmark.circle.fill", "circle", "note.text", "pencil", "shippingbox", "star", "star.fill", "trash"}) {
        ASSERT_TRUE(Symbols::exists(name)) << name;
        const QImage image = Symbols::pixmap(name, 32, Qt::white).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(painted, 40) << name;
        // A filled mark keeps its cut-out: not every pixel is painted.
        EXPECT_LT(painted, 32 * 32) << name;
    }
}

}  // namespace
}  // namespace tavlen
