/*
 * Checks the progress slider in a task row against a real store, using mouse drags, keys, held
 * keys and accessibility calls. Each edit must end in exactly one UpdateProgress action, while the
 * row's label follows the value being edited before the store hears of it. The helpers turn a
 * share of the slider's width into a pointer position, and into the value the slider should commit
 * there. The drag and key tables clear `sent`, reopen the view for each case, and reset and settle
 * it afterwards, so no case sees another's row. Two plain tests check valueOfPercent and
 * percentText on their own.
 */
#include "TasksViewFixture.h"
#include "ui/AssistiveTool.h"
#include "ui/tasks/TaskProgressSlider.h"
#include "ui/tasks/TaskRowView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>

namespace tavlen {
namespace {

using T = TasksFeature;

class TaskProgressSliderTest : public testing::TasksViewFixture {
protected:
    // The row of task 1, or null once that task's row has left the list, as the test of a row
    // leaving the list shows.
    TaskRowView* row() const { return view->row(Uuid::fromInt(1)); }
    TaskProgressSlider* slider() const { return row()->progressSlider(); }
    // Shares outside 0..1 give points off the slider: with a width of 300, a share of -0.5 is x =
    // -150 and 1.7 is x = 510, both at half the height.
    QPoint at(double share) const {
        return {static_cast<int>(std::lround(slider()->width() * share)), slider()->height() / 2};
    }
    // Works from the rounded pixel x rather than the share, so equality with the committed value
    // holds exactly. With a width of 301 and a share of 0.8, lround(240.8) = 241 and 241 / 301 is
    // the expected value.
    double valueAt(double share) const {
        return std::clamp(static_cast<double>(at(share).x()) / slider()->width(), 0.0, 1.0);
    }
};

TEST_F(TaskProgressSliderTest, ADragSendsOneUpdateWhenItEndsWithTheLastPosition) {
    open({task(1, "Slide")});
    ASSERT_GT(slider()->width(), 100);
    QTest::mousePress(slider(), Qt::LeftButton, {}, at(0.2));
    QTest::mouseMove(slider(), at(0.5));
    QTest::mouseMove(slider(), at(0.8));
    // While dragging the row follows the pointer; the store hears nothing.
    EXPECT_TRUE(slider()->isEditing());
    // A drag sends nothing while it moves, so the store still holds the default progress of 0.
    EXPECT_TRUE(sentOf<T::UpdateProgress>().empty());
    EXPECT_EQ(stored(1).progress, 0);
    EXPECT_EQ(row()->progressLabel()->text(), TaskRowView::percentText(valueAt(0.8)));
    // Only during the drag does the row hold its own pending value, which is what the label shows.
    ASSERT_TRUE(row()->draggingProgress().has_value());

    // The release lands on the last move position, so the single update carries that value and not
    // the press position.
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(0.8));
    const auto updates = sentOf<T::UpdateProgress>();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (T::UpdateProgress{Uuid::fromInt(1), valueAt(0.8)}));
    EXPECT_EQ(stored(1).progress, valueAt(0.8));
    // A stored progress between 0 and 1 moves the task into inProgress.
    EXPECT_EQ(stored(1).status, TaskStatus::inProgress);
    EXPECT_FALSE(row()->draggingProgress().has_value());
    EXPECT_FALSE(slider()->isEditing());
    EXPECT_EQ(row()->progressLabel()->text(), TaskRowView::percentText(valueAt(0.8)));
}

TEST_F(TaskProgressSliderTest, APressWithoutMovementAndDragsPastEitherEndCommitTheClampedPosition) {
    struct Case {
        const char* name;
        double pressAt;
        double releaseAt;
        // A case with no label skips the check on the label during the drag.
        double expected;  // negative: the value under the release point
        const char* label;
    };
    // The release points at -0.5 and 1.7 lie off the slider, so the committed value must clamp to
    // exactly 0 and 1.
    const std::vector<Case> cases{
        {"press without movement", 0.3, 0.3, -1, nullptr},
        {"past the leading end", 0.5, -0.5, 0, "0%"},
        {"past the trailing end", 0.5, 1.7, 1, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before open, so the count below sees only this case's actions.
        sent.clear();
        open({task(1, "Slide")});
        // "All" keeps the row listed when the task completes at 100 %.
        QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
        QTest::mousePress(slider(), Qt::LeftButton, {}, at(c.pressAt));
        // With no move, the press and release alone must still commit one update.
        if (c.releaseAt != c.pressAt) QTest::mouseMove(slider(), at(c.releaseAt));
        if (c.label) {
            EXPECT_EQ(row()->progressLabel()->text(), c.label);
        }
        QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(c.releaseAt));
        const double expected = c.expected < 0 ? valueAt(c.releaseAt) : c.expected;
        const auto updates = sentOf<T::UpdateProgress>();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].progress, expected);
        EXPECT_EQ(stored(1).progress, expected);
        // Destroying and settling the view lets the next case's open build a new row on a new
        // store.
        view.reset();
        settle();
    }
}

// The default filter drops completed tasks, so this row is removed while its own release is still
// being handled.
TEST_F(TaskProgressSliderTest, ARowThatLeavesTheListWithItsOwnDragIsNotTouchedAfterwards) {
    open({task(1, "Finish me"), task(2, "Stay")});
    // Under "進行中" the task completes at 100 % and its row goes while its slider reports.
    QTest::mousePress(slider(), Qt::LeftButton, {}, at(0.5));
    // Dragging to 1.2 clamps to 100 %, which completes the task.
    QTest::mouseMove(slider(), at(1.2));
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(1.2));
    EXPECT_EQ(sentOf<T::UpdateProgress>().size(), 1u);
    EXPECT_EQ(stored(1).status, TaskStatus::completed);
    EXPECT_EQ(view->row(Uuid::fromInt(1)), nullptr);
    // Deferred deletion runs here; afterwards only task 2's row is left.
    settle();
    ASSERT_EQ(view->rows(TaskType::todo).size(), 1u);
}

// Keys move the shown percentage as a slider's do; each key is an edit that ends with one
// update, as a drag does, and the label reads the percentage the key moved to.
TEST_F(TaskProgressSliderTest, KeysMoveTheShownPercentageAndSendOneUpdatePerKey) {
    struct Case {
        double stored;
        Qt::Key key;
        int percent;
    };
    // The arrow keys step 1 % and the page keys 10 %, starting from the shown whole percentage and
    // clamped to 0..100. 0.995 shows 99, and Right gives 100; 0.333 shows 33 and goes to 34. A
    // stored 1.5 first clamps to 100, so Left gives 99, and -0.2 clamps to 0, so PageUp gives 10.
    const Case cases[] = {
        {0.5, Qt::Key_Right, 51},    {0.5, Qt::Key_Up, 51},       {0.5, Qt::Key_Left, 49},    {0.5, Qt::Key_Down, 49},
        {0.5, Qt::Key_PageUp, 60},   {0.5, Qt::Key_PageDown, 40}, {0.5, Qt::Key_Home, 0},     {0.5, Qt::Key_End, 100},
        {0.995, Qt::Key_Right, 100}, {0.03, Qt::Key_PageDown, 0}, {0.333, Qt::Key_Right, 34}, {0.28, Qt::Key_Right, 29},
        {1.5, Qt::Key_Left, 99},     {-0.2, Qt::Key_PageUp, 10},  {0, Qt::Key_Left, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " key " << QKeySequence(c.key).toString().toStdString());
        auto t = task(1, "Keys");
        t.progress = c.stored;
        open({t});
        // "All" keeps the row listed when the task completes at 100 %.
        QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
        // Cleared after the filter click, so only the key's own action is counted.
        sent.clear();
        QTest::keyClick(slider(), c.key);
        // valueOfPercent gives the exact double the slider sends, which percent / 100.0 might not.
        const double expected = TaskProgressSlider::valueOfPercent(c.percent);
        EXPECT_EQ(sentOf<T::UpdateProgress>(), (std::vector<T::UpdateProgress>{{Uuid::fromInt(1), expected}}));
        EXPECT_EQ(stored(1).progress, expected);
        EXPECT_EQ(row()->progressLabel()->text(), QString::number(c.percent) + "%");
        EXPECT_EQ(slider()->percent(), c.percent);
        // A single click is a complete edit, so editing has already ended.
        EXPECT_FALSE(slider()->isEditing());
        view.reset();
        settle();
    }
}

// Holding a key is a drag: the row follows it, and the store hears of it once, when the
// key is let go or the focus leaves the slider.
TEST_F(TaskProgressSliderTest, AHeldKeyIsOneEditThatEndsWhenLetGoOrWhenTheFocusLeaves) {
    auto t = task(1, "Hold");
    t.progress = 0.5;
    open({t});
    // Focus, Tab and leaving focus only behave as in use once the window is active.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Tab reaches the slider after the row's buttons.
    row()->deleteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row()->deleteButton(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), slider());

    // Sent straight to the slider with the auto-repeat flag, as Qt delivers a held key: pairs of
    // release and press marked as repeated.
    const auto key = [&](QEvent::Type type, bool repeated) {
        QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(slider(), &event);
    };
    // One first press and three repeated pairs make four steps, 50 → 54, and none of them is sent.
    key(QEvent::KeyPress, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
    }
    EXPECT_TRUE(slider()->isEditing());
    EXPECT_TRUE(sentOf<T::UpdateProgress>().empty());
    EXPECT_EQ(row()->progressLabel()->text(), "54%");
    // Only a release without the repeat flag ends the edit and sends 54 once.
    key(QEvent::KeyRelease, false);
    EXPECT_EQ(sentOf<T::UpdateProgress>(),
              (std::vector<T::UpdateProgress>{{Uuid::fromInt(1), TaskProgressSlider::valueOfPercent(54)}}));

    // Held while the focus moves on (a click elsewhere): the edit ends there.
    sent.clear();
    // Two steps, 54 → 56, with no final release.
    key(QEvent::KeyPress, false);
    key(QEvent::KeyRelease, true);
    key(QEvent::KeyPress, true);
    // Moving the focus away ends the edit and commits 56 without any release.
    view->newTaskTitleField()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(sentOf<T::UpdateProgress>(),
              (std::vector<T::UpdateProgress>{{Uuid::fromInt(1), TaskProgressSlider::valueOfPercent(56)}}));
    EXPECT_FALSE(slider()->isEditing());
    EXPECT_EQ(stored(1).progress, TaskProgressSlider::valueOfPercent(56));
}

// A screen reader reads the slider's name and percentage and sets it through its value
// or its actions: each change is sent once, as the end of a drag is.
TEST_F(TaskProgressSliderTest, AScreenReaderReadsAndSetsTheProgressAsADragDoes) {
    auto t = task(1, "Read me");
    t.progress = 0.5;
    open({t});
    QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
    auto* accessible = QAccessible::queryAccessibleInterface(slider());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Progress");
    EXPECT_EQ(accessible->text(QAccessible::Value), "50%");
    EXPECT_TRUE(accessible->state().focusable);
    auto* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    // The value interface works in whole percent: 0..100 in steps of 1.
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);

    struct Case {
        const char* way;
        std::function<void()> use;
        int percent;  // -1: nothing is sent
    };
    // The cases run in order on the same row: 33.4 is cut to 33, 250 clamps to 100 and -5 to 0. A
    // text is ignored, so increase starts from 0 and gives 1, then 2, and decrease gives 1 again.
    const Case cases[] = {
        {"set 75", [&] { value->setCurrentValue(75); }, 75},
        {"set 29", [&] { value->setCurrentValue(29); }, 29},
        {"set 33.4", [&] { value->setCurrentValue(33.4); }, 33},
        {"set beyond the end", [&] { value->setCurrentValue(250); }, 100},
        {"set below the start", [&] { value->setCurrentValue(-5); }, 0},
        {"set a text", [&] { value->setCurrentValue(QStringLiteral("half")); }, -1},
        {"increase",
         [&] { EXPECT_TRUE(testing::performAction(*slider(), QAccessibleActionInterface::increaseAction())); }, 1},
        {"increase again",
         [&] { EXPECT_TRUE(testing::performAction(*slider(), QAccessibleActionInterface::increaseAction())); }, 2},
        {"decrease",
         [&] { EXPECT_TRUE(testing::performAction(*slider(), QAccessibleActionInterface::decreaseAction())); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const double before = stored(1).progress;
        sent.clear();
        c.use();
        // A -1 case must leave both `sent` and the stored progress as they were.
        if (c.percent < 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(stored(1).progress, before);
            continue;
        }
        const double expected = TaskProgressSlider::valueOfPercent(c.percent);
        EXPECT_EQ(sentOf<T::UpdateProgress>(), (std::vector<T::UpdateProgress>{{Uuid::fromInt(1), expected}}));
        EXPECT_EQ(stored(1).progress, expected);
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::number(c.percent) + "%");
        EXPECT_EQ(value->currentValue().toInt(), c.percent);
        EXPECT_EQ(row()->progressLabel()->text(), QString::number(c.percent) + "%");
        EXPECT_FALSE(slider()->isEditing());
    }

    // Showing a change from elsewhere sends nothing back.
    sent.clear();
    // Sent to the store directly, so it is not recorded in `sent`; an empty `sent` proves the
    // slider did not echo the change back through the view.
    store->send(AppFeature::Tasks{T::UpdateProgress{Uuid::fromInt(1), 0.8}});
    EXPECT_EQ(accessible->text(QAccessible::Value), "80%");
    EXPECT_TRUE(sent.empty());
}

// The value a key or a screen reader chooses reads as the percentage chosen, for every one.
TEST(TaskProgressSliderValueTest, EveryWholePercentageReadsAsItself) {
    // Each whole percentage must survive the round trip through valueOfPercent and percentText.
    for (int percent = 0; percent <= 100; ++percent) {
        const double value = TaskProgressSlider::valueOfPercent(percent);
        EXPECT_EQ(TaskRowView::percentText(value), QString::number(percent) + "%") << percent;
        EXPECT_NEAR(value, percent / 100.0, 1e-12) << percent;
    }
    EXPECT_EQ(TaskProgressSlider::valueOfPercent(0), 0.0);
    EXPECT_EQ(TaskProgressSlider::valueOfPercent(100), 1.0);
    // Out-of-range percentages clamp to the exact ends.
    EXPECT_EQ(TaskProgressSlider::valueOfPercent(150), 1.0);
    EXPECT_EQ(TaskProgressSlider::valueOfPercent(-3), 0.0);
}

// Truncation toward zero: 0.999 shows 99 and -0.001 shows 0. Nothing is clamped, so 1.5 shows 150
// and -0.25 shows -25.
TEST(TaskRowPercentTest, ThePercentageIsTruncatedNotClampedAndSurvivesAnyValue) {
    const std::vector<std::pair<double, QString>> cases{
        {0.5, "50%"}, {0.999, "99%"}, {1, "100%"}, {0, "0%"}, {1.5, "150%"}, {-0.001, "0%"}, {-0.25, "-25%"},
    };
    for (const auto& [progress, text] : cases) EXPECT_EQ(TaskRowView::percentText(progress), text) << progress;
    // NaN, infinity and huge magnitudes are only required to give some non-empty text.
    for (double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_FALSE(TaskRowView::percentText(odd).isEmpty());
    }
}

}  // namespace
}  // namespace tavlen
