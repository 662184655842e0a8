/*
 * Tests the task edit sheet's custom focus length, checking how the switch and the minute stepper
 * are changed and that each change is sent at once as an UpdateTaskFocusDuration action, stored on
 * the task and, when the task is focused, followed by the timer. A test opens a sheet through a
 * row's edit button, changes it, then compares the exact list of durations sent. Cancel undoes
 * nothing already sent.
 */
#include "TasksViewFixture.h"
#include "ui/AssistiveTool.h"
#include "ui/tasks/TaskEditView.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/ToggleSwitch.h"

#include <QAccessible>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace tavlen {
namespace {

using T = TasksFeature;

class TaskEditViewTest : public testing::TasksViewFixture {
protected:
    // The sheet is found through the view after the click, so a test must check it for null before
    // use.
    TaskEditView* openSheet(std::uint64_t n) {
        QTest::mouseClick(view->row(Uuid::fromInt(n))->editButton(), Qt::LeftButton);
        return view->editSheet();
    }
    // Settling lets pending work finish, so the next openSheet sees the state the cancel left.
    void close(TaskEditView* sheet) {
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        settle();
    }
    // Lists every duration sent so far, in send order, where nullopt means the switch was turned
    // off; sent.clear() starts a fresh list.
    std::vector<std::optional<std::int64_t>> durationsSent() const {
        std::vector<std::optional<std::int64_t>> result;
        for (const auto& a : sentOf<T::UpdateTaskFocusDuration>()) result.push_back(a.duration);
        return result;
    }
};

TEST_F(TaskEditViewTest, TurningCustomFocusDurationOnStoresTheShownLengthAndTheTimerFollows) {
    open({task(1, "Deep work")});
    // Starring makes task 1 the timer's focused task, which is what lets the timer take over its
    // custom length below.
    QTest::mouseClick(view->row(Uuid::fromInt(1))->starButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(store->state().timer.focusedTaskID, Uuid::fromInt(1));

    auto* sheet = openSheet(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->customDurationSwitch()->isChecked());
    EXPECT_FALSE(sheet->customDurationStepper()->isVisible());
    EXPECT_TRUE(durationsSent().empty());

    QTest::mouseClick(sheet->customDurationSwitch(), Qt::LeftButton);
    EXPECT_TRUE(sheet->customDurationStepper()->isVisible());
    // With no stored length, turning the switch on shows 25 minutes and sends that 25 before any
    // settle.
    EXPECT_EQ(sheet->customDurationStepper()->text(), "25 min");
    EXPECT_EQ(durationsSent(), (std::vector<std::optional<std::int64_t>>{25}));
    EXPECT_EQ(stored(1).customFocusDurationMin, 25);
    // The task copy changes at once, but the timer's value is only checked after settling.
    settle();
    EXPECT_EQ(store->state().timer.customFocusDurationMin, 25);

    // Cancel keeps what was sent, and the sheet opens again as it was left.
    close(sheet);
    sheet = openSheet(1);
    EXPECT_TRUE(sheet->customDurationSwitch()->isChecked());
    EXPECT_EQ(sheet->customDurationStepper()->value(), 25);
    EXPECT_EQ(durationsSent().size(), 1u);
}

TEST_F(TaskEditViewTest, EveryStepIsSentAtOnceTurningOffClearsAndTheEndsSendNothing) {
    auto fourty = task(1, "Forty");
    fourty.customFocusDurationMin = 40;
    auto top = task(2, "Top");
    top.customFocusDurationMin = 120;
    auto bottom = task(3, "Bottom");
    bottom.customFocusDurationMin = 1;
    open({fourty, top, bottom});

    auto* sheet = openSheet(1);
    EXPECT_TRUE(sheet->customDurationSwitch()->isChecked());
    EXPECT_EQ(sheet->customDurationStepper()->value(), 40);
    EXPECT_TRUE(durationsSent().empty());
    // One step from 40 sends 41 straight away, so turning off next gives the list {41, nullopt}.
    sheet->customDurationStepper()->stepUp();
    EXPECT_EQ(stored(1).customFocusDurationMin, 41);
    QTest::mouseClick(sheet->customDurationSwitch(), Qt::LeftButton);
    EXPECT_FALSE(sheet->customDurationStepper()->isVisible());
    EXPECT_EQ(stored(1).customFocusDurationMin, std::nullopt);
    EXPECT_EQ(durationsSent(), (std::vector<std::optional<std::int64_t>>{41, std::nullopt}));
    close(sheet);

    // Only sends from the range ends are checked from here on.
    sent.clear();
    sheet = openSheet(2);
    // 120 is already the top, so stepping up leaves 120 and nothing is sent; likewise 1 is the
    // bottom for stepping down.
    sheet->customDurationStepper()->stepUp();
    EXPECT_EQ(sheet->customDurationStepper()->value(), 120);
    close(sheet);
    sheet = openSheet(3);
    sheet->customDurationStepper()->stepDown();
    EXPECT_EQ(sheet->customDurationStepper()->value(), 1);
    close(sheet);
    EXPECT_TRUE(durationsSent().empty());
}

// The switch turns by a click, by Space and by a screen reader's toggle alike, and the
// length is set by the screen reader's value as by the arrows: each change is stored.
TEST_F(TaskEditViewTest, EveryWayOfTurningTheSwitchOrSettingTheLengthIsStored) {
    open({task(1, "Deep work")});
    auto* sheet = openSheet(1);
    ASSERT_NE(sheet, nullptr);
    const auto accessible = [](QWidget* control) { return QAccessible::queryAccessibleInterface(control); };
    EXPECT_EQ(accessible(sheet->customDurationSwitch())->text(QAccessible::Name), "Custom Focus Duration");
    EXPECT_EQ(accessible(sheet->customDurationStepper())->text(QAccessible::Name), "Focus minutes");

    // Each way must both turn the switch on and turn it back off, so every round starts and ends
    // unchecked.
    const std::pair<const char*, std::function<void(ToggleSwitch*)>> ways[] = {
        {"mouse", [](ToggleSwitch* on) { QTest::mouseClick(on, Qt::LeftButton); }},
        {"Space", [](ToggleSwitch* on) { QTest::keyClick(on, Qt::Key_Space); }},
        {"toggle",
         [](ToggleSwitch* on) {
             EXPECT_TRUE(testing::performAction(*on, QAccessibleActionInterface::toggleAction()));
         }},
    };
    for (const auto& [way, turn] : ways) {
        SCOPED_TRACE(way);
        // Cleared per way, so each round expects exactly {25, 50, 25, nullopt}.
        sent.clear();
        turn(sheet->customDurationSwitch());
        EXPECT_TRUE(sheet->customDurationSwitch()->isChecked());
        EXPECT_EQ(stored(1).customFocusDurationMin, 25);
        auto* value = accessible(sheet->customDurationStepper())->valueInterface();
        ASSERT_NE(value, nullptr);
        // Setting the value through the accessible value interface must send and store like an
        // arrow press.
        value->setCurrentValue(50);
        EXPECT_EQ(sheet->customDurationStepper()->value(), 50);
        EXPECT_EQ(stored(1).customFocusDurationMin, 50);
        // Restoring 25 is itself a change, hence the third entry before the switch is turned off.
        value->setCurrentValue(25);
        turn(sheet->customDurationSwitch());
        EXPECT_FALSE(sheet->customDurationSwitch()->isChecked());
        EXPECT_EQ(stored(1).customFocusDurationMin, std::nullopt);
        EXPECT_EQ(durationsSent(), (std::vector<std::optional<std::int64_t>>{25, 50, 25, std::nullopt}));
    }
}

}  // namespace
}  // namespace tavlen
