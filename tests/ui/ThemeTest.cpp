/*
 * Checks that the "System" theme follows each scheme the desktop reports while the light and dark
 * themes ignore it, judged by the application palette's window lightness. It then checks that a
 * shown window's painted background follows a switch under "System". The palette is
 * application-wide, so the desktop scheme from the start is restored at the end and the dark theme
 * is applied.
 */
#include "ui/Theme.h"

#include "ui/WidgetSnapshot.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace tavlen {
namespace {

using Scheme = Theme::DesktopScheme;

// Lightness is 0 to 255; above 200 counts as light.
bool lightWindow() { return QApplication::palette().color(QPalette::Window).lightness() > 200; }

TEST(ThemeTest, SystemFollowsEachSchemeTheDesktopReportsAndTheOtherThemesIgnoreIt) {
    const Scheme atStart = Theme::desktopScheme();
    struct Case {
        AppTheme theme;
        Scheme reported;
        bool light;
    };
    // Dark appears twice under System so that the switch back from light is checked too; unknown
    // falls back to light.
    const Case cases[] = {
        {AppTheme::system, Scheme::dark, false},  {AppTheme::system, Scheme::light, true},
        {AppTheme::system, Scheme::dark, false},  {AppTheme::system, Scheme::unknown, true},
        {AppTheme::light, Scheme::dark, true},    {AppTheme::dark, Scheme::light, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.theme) << " " << static_cast<int>(c.reported));
        Theme::apply(c.theme);
        Theme::desktopSchemeChanged(c.reported);
        EXPECT_EQ(lightWindow(), c.light);
    }

    // A shown window repaints when the desktop switches under "System".
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(40, 40);
    window.show();
    Theme::apply(AppTheme::system);
    // Samples the centre of the 40 by 40 grab; autoFillBackground makes the palette's window
    // colour be painted there.
    const auto background = [&] { return window.grab().toImage().pixelColor(20, 20).lightness(); };
    Theme::desktopSchemeChanged(Scheme::dark);
    EXPECT_TRUE(testing::eventually([&] { return background() < 80; }, true));
    Theme::desktopSchemeChanged(Scheme::light);
    EXPECT_TRUE(testing::eventually([&] { return background() > 200; }, true));

    Theme::desktopSchemeChanged(atStart);
    Theme::apply(AppTheme::dark);
}

}  // namespace
}  // namespace tavlen
