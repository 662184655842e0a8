/*
 * Renders every tab of the root view in the dark theme, switches to the light theme while the view
 * stands, and checks each tab's page and controls for light fills in the saved snapshots.
 * chooseTheme sets the preference and waits until the application palette follows, so each
 * snapshot after it shows the new colours. medianColour reads a fill out of a region of a
 * snapshot, and the loop over a page's child widgets decides which of them count as controls.
 */
#include "ui/app/DesktopFixture.h"

#include "base/Preferences.h"
#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <vector>

namespace tavlen {
namespace {

using App = AppFeature;

// The colour most of a widget's area shows: its fill, whatever it writes over it.
QColor medianColour(const QImage& image, const QRect& area) {
    // Every pixel of the inclusive rectangle is copied, so a control of 100 by 30 costs 3000
    // colours.
    std::vector<QColor> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) pixels.push_back(image.pixelColor(x, y));
    }
    // An empty area yields a default-constructed, invalid colour.
    if (pixels.empty()) return {};
    const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
    // Only a partial ordering by lightness: the element at the middle index is the one a full sort
    // would put there, so the text pixels, in the minority, do not move it.
    std::nth_element(pixels.begin(), middle, pixels.end(),
                     [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    return *middle;
}

class ThemedTabsTest : public testing::DesktopFixture {
protected:
    void chooseTheme(const char* theme, bool light) {
        Preferences::standard().set("app_theme", theme);
        // Waits until the palette's darkness matches `light`; the events processed afterwards let
        // the widgets restyle before any snapshot.
        EXPECT_TRUE(testing::eventually([] { return !Theme::isDark(QApplication::palette()); }, light));
        QApplication::processEvents();
    }
};

TEST_F(ThemedTabsTest, EveryTabSwitchedToTheLightThemeShowsItsControlsOnLightFills) {
    writeTasks({task(1, "Write the weekly report", "## 進捗\n- 集計済み"), task(2, "Read the paper")});
    // A focused task and a session in progress give the Timer tab something to show rather than an
    // empty page.
    App::State state;
    state.tasks.currentFocusedTaskID = Uuid::fromInt(1);
    state.timer.focusedTaskID = Uuid::fromInt(1);
    state.timer.focusedTaskTitle = "Write the weekly report";
    state.timer.currentTotalSeconds = 1500;
    state.timer.status = SessionStatus::focusing(1200);
    Store<App> store(std::move(state), App(), options());
    AppView view(store.scoped());
    view.show();
    chooseTheme("Dark", false);

    const struct {
        TabsView::Tab tab;
        const char* name;
    } tabs[] = {{TabsView::timer, "timer"},
                {TabsView::tasks, "tasks"},
                {TabsView::history, "history"},
                {TabsView::ai, "ai"},
                {TabsView::settings, "settings"}};
    for (const auto& tab : tabs) {
        view.tabs()->setCurrentIndex(tab.tab);
        QApplication::processEvents();
        testing::saveSnapshot(view, QStringLiteral("tab-%1-dark").arg(QString::fromUtf8(tab.name)));
    }

    // Switched while the views stand, as a user does in the settings.
    chooseTheme("Light", true);
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.name);
        view.tabs()->setCurrentIndex(tab.tab);
        QApplication::processEvents();
        const QImage image =
            QImage(testing::saveSnapshot(view, QStringLiteral("tab-%1-light").arg(QString::fromUtf8(tab.name))));
        QWidget* page = view.tabs()->currentWidget();
        // QColor lightness runs from 0 to 255, so the page's median must sit in its top fifth.
        EXPECT_GT(medianColour(image, QRect(page->mapTo(&view, QPoint(0, 0)), page->size())).lightness(), 200);
        int controls = 0;
        for (auto* widget : page->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                                 qobject_cast<QAbstractSlider*>(widget) ||
                                 widget->objectName() == QStringLiteral("statusCard") ||
                                 widget->objectName() == QStringLiteral("addForm");
            // Hidden controls and those wholly outside the view are not counted; a partly
            // scrolled-out one is measured only where the view shows it.
            if (!control || !widget->isVisibleTo(&view)) continue;
            const QRect area = QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size()).intersected(view.rect());
            if (area.isEmpty()) continue;
            ++controls;
            // A tinted fill (a prominent button) is the same in both themes; a grey one is light.
            const QColor fill = medianColour(image, area);
            if (fill.hslSaturation() > 100) continue;
            EXPECT_GT(fill.lightness(), 160) << widget->metaObject()->className() << " "
                                             << widget->objectName().toStdString() << " "
                                             << widget->accessibleName().toStdString() << " "
                                             << fill.name().toStdString();
        }
        // The AI tab may hold none of these controls, so only the other tabs must have at least
        // one.
        if (tab.tab != TabsView::ai) {
            EXPECT_GT(controls, 0);
        }
    }
    // Returns to the dark theme the test set at its start.
    chooseTheme("Dark", false);
}

}  // namespace
}  // namespace tavlen
