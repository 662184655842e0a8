/*
 * Checks the popup's tabs and tray icons. A popup given a TabsView must show five titled tabs and
 * render at 400 by 600, both as a widget and as the saved PNG. setView must swap a tab's page
 * while its title, index and the tab count stay the same, and each tray symbol name must paint a
 * visible icon.
 */
#include "WidgetSnapshot.h"
#include "ui/PopupWindow.h"
#include "ui/Symbols.h"
#include "ui/TabsView.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace tavlen {
namespace {

TEST(PopupWindowTest, ShowsTheFiveTabsAt400By600) {
    PopupWindow popup(false);
    auto* tabs = new TabsView;
    popup.setContent(tabs);
    ASSERT_EQ(tabs->count(), 5);
    const QStringList titles{"Timer", "Tasks", "History", "AI", "Settings"};
    for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), titles[i]);
    // The snapshot comes before the size checks so that the written image's size can be compared
    // as well; saveSnapshot also shows the popup when it is hidden.
    const auto path = testing::saveSnapshot(popup, "popup-tabs");
    EXPECT_EQ(popup.size(), QSize(400, 600));
    EXPECT_EQ(QImage(path).size(), QSize(400, 600));
}

TEST(PopupWindowTest, ReplacingATabKeepsItsTitleAndPlace) {
    TabsView tabs;
    auto* view = new QWidget;
    tabs.setView(TabsView::tasks, view);
    EXPECT_EQ(tabs.widget(TabsView::tasks), view);
    EXPECT_EQ(tabs.tabText(TabsView::tasks), "Tasks");
    EXPECT_EQ(tabs.count(), 5);
}

TEST(SymbolsTest, EveryTraySymbolHasAnIconThatDrawsSomething) {
    for (const char* name : {"timer", "brain.head.profile", "cup.and.saucer.fill"}) {
        ASSERT_TRUE(Symbols::exists(name)) << name;
        const QImage image = Symbols::pixmap(name, 32, Qt::white).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Counts pixels with any alpha, so a 32 by 32 icon must paint more than 40 of its 1024
            // pixels; a blank or near-blank pixmap fails.
            for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(painted, 40) << name;
    }
}

}  // namespace
}  // namespace tavlen
