/*
 * Snapshots the Timer tab of the root view in three states and checks each picture's size and that
 * no text in the tab is cut off. Each test builds its state through a callback, and any tasks it
 * needs are written through the fixture before the store is made.
 */
#include "ui/app/DesktopFixture.h"

#include "ui/ContentFit.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"
#include "ui/app/NotesEditor.h"
#include "ui/app/TimerTab.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace tavlen {
namespace {

using App = AppFeature;

class TimerTabSnapshotTest : public testing::DesktopFixture {
protected:
    // Renders the Timer tab of the state that `arrange` makes, and checks that no text in
    // it is cut off or runs out of the popup.
    void snapshot(const QString& name, const std::function<void(App::State&)>& arrange) {
        App::State state;
        arrange(state);
        Store<App> store(std::move(state), App(), options());
        AppView view(store.scoped());
        view.show();
        QApplication::processEvents();
        const auto path = testing::saveSnapshot(view, name);
        // The saved picture must have the popup's 400 by 600 size.
        EXPECT_EQ(QImage(path).size(), QSize(400, 600)) << name.toStdString();
        // An empty list of faults means every text fits; on failure the faults found are printed.
        EXPECT_EQ(testing::contentFaults(*view.timerTab(), view), std::vector<std::string>{}) << name.toStdString();
    }
};

TEST_F(TimerTabSnapshotTest, ClockedOutWithoutAFocusedTask) {
    snapshot("timer-tab-clocked-out", [](App::State& state) {
        state.timer.focusDurationMin.set(25);
        // An empty title is the no-task case the test's name gives.
        state.timer.focusedTaskTitle = "";
    });
}

TEST_F(TimerTabSnapshotTest, FocusingOnAFocusedTaskWithJapaneseNotes) {
    auto focused = task(1, "週次レポートを書く — a title long enough to be cut short at the edge",
                        "## 進捗\n- 売上の集計を終えた\n- Next: グラフを作る\n");
    focused.obsidianPath = "Reports/週次レポート.md";
    focused.customFocusDurationMin = 50;
    writeTasks({focused});
    snapshot("timer-tab-focusing", [&](App::State& state) {
        state.tasks.obsidianVaultPath.set(home.root().path().string());
        state.tasks.currentFocusedTaskID = focused.id;
        state.timer.focusedTaskID = focused.id;
        state.timer.focusedTaskTitle = focused.title;
        state.timer.customFocusDurationMin = 50;
        // 3000 seconds is the 50-minute custom length, and the focusing status is given 2999, one
        // second less.
        state.timer.currentTotalSeconds = 3000;
        state.timer.status = SessionStatus::focusing(2999);
    });
}

TEST_F(TimerTabSnapshotTest, ALongBreakInOvertimeWhileWaiting) {
    writeTasks({task(1, "Read the paper", "")});
    snapshot("timer-tab-break-overtime", [](App::State& state) {
        state.tasks.currentFocusedTaskID = Uuid::fromInt(1);
        state.timer.customFocusDurationMin = 50;
        state.timer.currentTotalSeconds = 900;
        // A negative count, -75, is the overtime the test's name gives, shown while paused.
        state.timer.status = SessionStatus::longBreak(-75);
        state.timer.isPaused = true;
    });
}

}  // namespace
}  // namespace tavlen
