#include "ui/app/DesktopFixture.h"

#include "support/AnotherHolder.h"
#include "ui/DesktopApp.h"
#include "ui/PopupWindow.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// The popup as the tray shows it, over the application's store.
class PopupAccessibilityTest : public testing::DesktopFixture {
protected:
    void SetUp() override {
        writeTasks({task(1, "Write", "notes")});
        app = std::make_unique<DesktopApp>(options());
        popup = std::make_unique<PopupWindow>(true);
        view = new AppView(app->store().scoped());
        popup->setContent(view);
    }

    void open() {
        popup->showNear(QRect(200, 0, 20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowActive(popup.get()));
    }

    // The first interface under `root`, depth first, that `match` accepts.
    static QAccessibleInterface* find(QAccessibleInterface* root,
                                      const std::function<bool(QAccessibleInterface*)>& match, int depth = 0) {
        if (!root || depth > 64) return nullptr;
        if (match(root)) return root;
        for (int i = 0; i < root->childCount(); ++i) {
            if (auto* found = find(root->child(i), match, depth + 1)) return found;
        }
        return nullptr;
    }

    // The controls a Tab press reaches, in order, each with its accessible name. A widget
    // with a focus proxy hands its focus on (the tab widget to its tab bar).
    std::vector<std::pair<QWidget*, QString>> tabStops() const {
        std::vector<std::pair<QWidget*, QString>> stops;
        for (QWidget* w = popup->nextInFocusChain(); w != popup.get(); w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(popup.get()) &&
                w->isEnabled()) {
                stops.emplace_back(w, QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name));
            }
        }
        return stops;
    }

    std::unique_ptr<DesktopApp> app;
    std::unique_ptr<PopupWindow> popup;
    AppView* view = nullptr;
};

TEST_F(PopupAccessibilityTest, TheOpenPopupIsOneOfTheApplicationsWindowsAndReachesClockIn) {
    open();
    auto* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(application->role(), QAccessible::Application);
    auto* window = QAccessible::queryAccessibleInterface(popup.get());
    ASSERT_NE(window, nullptr);

    // The application lists the window, and the window knows its place in it.
    bool listed = false;
    for (int i = 0; i < application->childCount(); ++i) listed = listed || application->child(i) == window;
    EXPECT_TRUE(listed);
    EXPECT_EQ(window->parent(), application);
    EXPECT_GE(application->indexOfChild(window), 0);

    auto* clockIn = find(window, [](QAccessibleInterface* node) {
        return node->role() == QAccessible::PushButton && node->text(QAccessible::Name) == "Clock In";
    });
    ASSERT_NE(clockIn, nullptr);
    EXPECT_FALSE(clockIn->state().invisible);
    EXPECT_TRUE(clockIn->state().focusable);
}

TEST_F(PopupAccessibilityTest, OpeningFocusesTheFirstControlAndLosingActivationClosesIt) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        open();
        EXPECT_EQ(QApplication::focusWidget(), view->tabs()->tabBar());
        // Whatever had the focus when the popup closed, it opens at the first control again.
        view->tabs()->currentWidget()->setFocus();

        other.show();
        other.activateWindow();
        EXPECT_TRUE(testing::eventually([&] { return popup->isVisible(); }, false));
        other.hide();
    }

    // A modal chooser opened from the popup takes the activation and leaves it open.
    open();
    QDialog chooser;
    chooser.setModal(true);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    EXPECT_TRUE(popup->isVisible());
}

// A button showing only a symbol also explains it on hover (read as its description).
TEST_F(PopupAccessibilityTest, EveryControlTheTabKeyReachesHasANameAndEverySymbolATooltip) {
    // With a vault, so that the note menus are shown too.
    testing::anotherHolder(app->store().state().tasks.obsidianVaultPath).set(home.root().path().string());
    open();
    // The rows are built once the Tasks tab shows them.
    view->tabs()->setCurrentIndex(TabsView::tasks);
    ASSERT_TRUE(testing::eventually(
        [&] {
            const auto menus = view->findChildren<QToolButton*>(QStringLiteral("noteMenuButton"));
            return std::any_of(menus.begin(), menus.end(), [](QToolButton* menu) { return menu->isVisible(); });
        },
        true));
    const auto unnamed = [&] {
        std::vector<std::string> found;
        for (const auto& [widget, name] : tabStops()) {
            if (name.trimmed().isEmpty()) found.push_back(widget->metaObject()->className());
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (button && button->text().isEmpty() &&
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description).trimmed().isEmpty()) {
                found.push_back("no tooltip: " + name.toStdString());
            }
        }
        return found;
    };
    for (int tab = 0; tab < view->tabs()->count(); ++tab) {
        view->tabs()->setCurrentIndex(tab);
        EXPECT_FALSE(tabStops().empty()) << view->tabs()->tabText(tab).toStdString();
        EXPECT_EQ(unnamed(), std::vector<std::string>{}) << view->tabs()->tabText(tab).toStdString();
    }
    // The focused task's panel brings its own controls to the Timer tab.
    app->store().send(focus(1));
    view->tabs()->setCurrentIndex(TabsView::timer);
    EXPECT_EQ(unnamed(), std::vector<std::string>{}) << "with a focused task";
}

}  // namespace
}  // namespace tavlen
