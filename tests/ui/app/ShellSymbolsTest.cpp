/*
 * Checks that each named shell symbol exists and paints more than a few pixels, then lays them all
 * out in one row and saves that row as a snapshot.
 */
#include "ui/Symbols.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace tavlen {
namespace {

// A missing icon draws nothing at all, silently: every symbol the shell names must have one.
TEST(ShellSymbolsTest, EverySymbolOfTheShellHasAnIconThatDrawsSomething) {
    const QStringList names{"timer",    "brain.head.profile", "cup.and.saucer.fill", "list.bullet",      "calendar",
                            "sparkles", "gearshape",          "star.fill",           "link.circle.fill", "shippingbox"};
    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    for (const auto& name : names) {
        ASSERT_TRUE(Symbols::exists(name)) << name.toStdString();
        const QPixmap pixmap = Symbols::pixmap(name, 32, Qt::white);
        const QImage image = pixmap.toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Counts the pixels with any alpha: a 32-pixel pixmap has 1024 of them, and the check
            // below needs more than 40 painted.
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(painted, 40) << name.toStdString();
        auto* label = new QLabel;
        // The snapshot gets a second pixmap at device pixel ratio 2.0, apart from the one measured
        // above.
        label->setPixmap(Symbols::pixmap(name, 32, Qt::white, 2.0));
        row->addWidget(label);
    }
    testing::saveSnapshot(sheet, "shell-symbols");
}

}  // namespace
}  // namespace tavlen
