/*
 * Renders the Tasks tab inside a real popup with five sample tasks in Japanese and English. It
 * saves pictures of the list, the edit sheet with and without a focus length, and the switch memo
 * before and after typing. Along with the pictures it checks that the snapshot has the popup's
 * size, that each row's delete button ends within the view's width, and that each dialog card sits
 * at least 20 pixels inside the view.
 */
#include "TasksViewFixture.h"
#include "ui/PopupWindow.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/tasks/DimmingOverlay.h"
#include "ui/tasks/TaskEditView.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/TaskSwitchMemoView.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavlen {
namespace {

using T = TasksFeature;

// Pictures of the Tasks tab inside the 400x600 popup, for a person to look at.
class TasksSnapshotTest : public testing::TasksViewFixture {
protected:
    std::unique_ptr<PopupWindow> popup;

    // The view must be released before the popup is reset, or it would be deleted twice; the
    // fixture's TearDown then finds a null view.
    void TearDown() override {
        if (popup) {
            // The popup owns the view through its tabs.
            (void)view.release();
            popup.reset();
        }
        TasksViewFixture::TearDown();
    }

    void openInPopup() {
        // Notes, a progress, a vault path and a focus on task 1 give the row and the sheet all
        // their parts to show.
        auto design = task(1, "設計レビューの準備をする");
        design.notes = "論点を三つにまとめる\n資料は共有フォルダ";
        design.progress = 0.45;
        design.status = TaskStatus::inProgress;
        design.obsidianPath = "Projects/設計レビュー.md";
        // A long title checks that rows still fit the 400-pixel width.
        auto mail = task(2, "Answer the long backlog of e-mails from last week before the Friday meeting");
        mail.progress = 0.1;
        mail.status = TaskStatus::inProgress;
        // Its own focus length makes task 2's sheet show the duration stepper.
        mail.customFocusDurationMin = 40;
        auto done = task(3, "週報を書く");
        done.status = TaskStatus::completed;
        done.progress = 1;
        auto sns = task(4, "作業中にSNSを見ない", TaskType::notTodo);
        auto late = task(5, "Work past 22:00", TaskType::notTodo);
        late.notes = "Stop at nine.";
        open({design, mail, done, sns, late}, Uuid::fromInt(1), "/home/user/Vault");
        QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);

        popup = std::make_unique<PopupWindow>(false);
        auto* tabs = new TabsView;
        popup->setContent(tabs);
        // From here the tabs own the view, which is why TearDown releases it.
        tabs->setView(TabsView::tasks, view.get());
        tabs->setCurrentIndex(TabsView::tasks);
        popup->show();
        settle();
    }
};

TEST_F(TasksSnapshotTest, TheTasksTabWithItsDialogsOverTheDimmedLayer) {
    openInPopup();
    const auto list = testing::saveSnapshot(*popup, "tasks-tab");
    EXPECT_EQ(QImage(list).size(), QSize(PopupWindow::width, PopupWindow::height));
    // Every row fits the popup's width.
    for (auto type : {TaskType::todo, TaskType::notTodo}) {
        for (auto* row : view->rows(type)) {
            // The right edge of the delete button, mapped into the view's coordinates, must not
            // pass the view's width.
            EXPECT_LE(row->deleteButton()->mapTo(view.get(), QPoint(row->deleteButton()->width(), 0)).x(),
                      view->width());
        }
    }

    QTest::mouseClick(view->row(Uuid::fromInt(1))->editButton(), Qt::LeftButton);
    ASSERT_NE(view->editLayer(), nullptr);
    settle();
    testing::saveSnapshot(*popup, "tasks-edit-sheet");
    const QRect sheet = view->editLayer()->card()->geometry();
    // The card must lie inside the view with at least 20 pixels to spare on each side.
    EXPECT_TRUE(view->rect().adjusted(20, 20, -20, -20).contains(sheet));
    QTest::mouseClick(view->editSheet()->cancelButton(), Qt::LeftButton);
    // Settling lets the closed layer be deleted before the next sheet opens.
    settle();
    // With its own focus length the sheet shows the stepper as well.
    QTest::mouseClick(view->row(Uuid::fromInt(2))->editButton(), Qt::LeftButton);
    settle();
    testing::saveSnapshot(*popup, "tasks-edit-sheet-duration");
    EXPECT_TRUE(view->rect().adjusted(20, 20, -20, -20).contains(view->editLayer()->card()->geometry()));
    QTest::mouseClick(view->editSheet()->cancelButton(), Qt::LeftButton);
    settle();

    // The star of task 2 opens the switch memo over the dimmed layer.
    QTest::mouseClick(view->row(Uuid::fromInt(2))->starButton(), Qt::LeftButton);
    ASSERT_NE(view->memoLayer(), nullptr);
    settle();
    testing::saveSnapshot(*popup, "tasks-switch-memo");
    EXPECT_TRUE(view->rect().adjusted(20, 20, -20, -20).contains(view->memoLayer()->card()->geometry()));
    // Typed as an input-method commit, since key clicks cannot type Japanese.
    commitText(view->memoDialog()->memoEditor(), "資料の半分まで");
    testing::saveSnapshot(*popup, "tasks-switch-memo-typed");
}

}  // namespace
}  // namespace tavlen
