/*
 * Checks the timer panel against a Store<TimerFeature> whose clock is a ManualClock injected as
 * the clock dependency, with its activity passed to the store. Each test builds a state, mounts a
 * TimerView on the store's scoped view and reads back visible texts, colours, progress-bar target
 * and colour, or the stage after pressing buttons. The clock test advances the manual clock and
 * polls the label, and clockText is also checked on its own for formatting and extremes.
 */
#include "base/ManualClock.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "features/timer/TimerFeature.h"
#include "support/TestDependencies.h"
#include "ui/AssistiveTool.h"
#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/timer/StageProgressBar.h"
#include "ui/timer/TimerView.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

namespace tavlen {
namespace {

using Timer = TimerFeature;

// Owns the test dependencies and one shared manual clock that every store built by storeWith uses.
class TimerViewTest : public ::testing::Test {
protected:
    // Held for the whole test so the test dependency scope stays in place while stores and views
    // run.
    testing::ScopedTestDependencies dependencies;
    // Shared by each store this fixture builds, so advancing it moves any countdown under test.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    // Builds a store from the given state with test-context dependencies, the manual clock set as
    // ClockKey and the clock's activity passed in options.
    std::unique_ptr<Store<Timer>> storeWith(Timer::State state) {
        StoreOptions options;
        options.dependencies = DependencyValues(DependencyValues::Context::test);
        options.dependencies.set<ClockKey>(clock);
        options.activity = clock->activity();
        return std::make_unique<Store<Timer>>(std::move(state), Timer(), std::move(options));
    }

    // Sorts a copy, so visible texts compare without depending on layout order.
    static QStringList sorted(QStringList texts) {
        texts.sort();
        return texts;
    }

    // Reads the label's WindowText palette colour, which is where the clock and length colours are
    // checked.
    static QColor textColor(const QLabel& label) { return label.palette().color(QPalette::WindowText); }

    // Returns the first button in the view with exactly this text that is visible within the view,
    // or null when there is none.
    static QPushButton* button(QWidget& view, const QString& title) {
        for (auto* b : view.findChildren<QPushButton*>()) {
            if (b->text() == title && b->isVisibleTo(&view)) return b;
        }
        return nullptr;
    }
};

TEST_F(TimerViewTest, ShowsEachStateWithItsTextsClockColourAndBar) {
    // An invalid colour, marking cases where colour and bar are not checked.
    const QColor none;
    const struct Case {
        const char* name;
        SessionStatus status;
        bool paused;
        std::int64_t total;
        std::optional<std::int64_t> custom;
        const char* taskTitle;
        QStringList texts;
        QColor clockColor;  // none while clocked out
        double progress;
        QColor barColor;
    } cases[] = {
        {"clocked out with the task's own length",
         SessionStatus::clockedOut(),
         false,
         1500,
         50,
         "Write the report",
         {"50 min", "Clock In", "Ready to Focus", "Write the report"},
         none,
         0,
         none},
        {"clocked out with the setting's length and no task",
         SessionStatus::clockedOut(),
         false,
         1500,
         std::nullopt,
         "",
         {"25 min", "Clock In", "Ready to Focus"},
         none,
         0,
         none},
        {"focusing at zero",
         SessionStatus::focusing(0),
         false,
         1500,
         std::nullopt,
         "",
         {"00:00", "Clock Out", "Focusing", "Long Break", "Start Break"},
         Theme::primaryText(),
         1,
         Theme::blue()},
        {"focusing a fifth through",
         SessionStatus::focusing(1200),
         false,
         1500,
         std::nullopt,
         "",
         {"20:00", "Clock Out", "Focusing", "Long Break", "Start Break"},
         Theme::primaryText(),
         0.2,
         Theme::blue()},
        {"focusing one second over",
         SessionStatus::focusing(-1),
         false,
         1500,
         std::nullopt,
         "",
         {"+00:01", "Clock Out", "Focus Overtime", "Long Break", "Start Break"},
         Theme::red(),
         1,
         Theme::red()},
        {"a long break over time",
         SessionStatus::longBreak(-75),
         false,
         900,
         std::nullopt,
         "",
         {"+01:15", "Break Overtime", "Clock Out", "Skip", "Start Focus"},
         Theme::red(),
         1,
         Theme::red()},
        {"a short break over time",
         SessionStatus::breakTime(-5),
         false,
         300,
         std::nullopt,
         "",
         {"+00:05", "Break Overtime", "Clock Out", "Skip", "Start Focus"},
         Theme::red(),
         1,
         Theme::red()},
        {"a paused focus stage",
         SessionStatus::focusing(1500),
         true,
         1500,
         std::nullopt,
         "",
         {"25:00", "Clock Out", "Focusing", "Long Break", "Paused - Click to Start", "Start Break", "Start Next Stage"},
         Theme::primaryText(),
         0,
         Theme::blue()},
        {"a short break of a task with its own length",
         SessionStatus::breakTime(300),
         false,
         300,
         50,
         "",
         {"05:00", "50 min custom", "Clock Out", "Short Break", "Skip", "Start Focus"},
         Theme::primaryText(),
         0,
         Theme::green()},
        {"a long break with no length",
         SessionStatus::longBreak(30),
         false,
         0,
         std::nullopt,
         "",
         {"00:30", "Clock Out", "Long Break", "Skip", "Start Focus"},
         Theme::primaryText(),
         0,
         Theme::green()},
        {"minutes beyond an hour",
         SessionStatus::focusing(6000),
         false,
         6000,
         std::nullopt,
         "",
         {"100:00", "Clock Out", "Focusing", "Long Break", "Start Break"},
         Theme::primaryText(),
         0,
         Theme::blue()},
    };
    // Each case gets a fresh store and view with a 25-minute focus setting, so an unset custom
    // length shows as "25 min".
    for (const auto& c : cases) {
        Timer::State state;
        state.focusDurationMin.set(25);
        state.status = c.status;
        state.isPaused = c.paused;
        state.currentTotalSeconds = c.total;
        state.customFocusDurationMin = c.custom;
        state.focusedTaskTitle = c.taskTitle;
        auto store = storeWith(std::move(state));
        TimerView view(store->scoped());
        view.resize(360, 500);
        view.show();
        // Lets pending events run so the shown texts reflect the state before they are read.
        QApplication::processEvents();
        EXPECT_EQ(sorted(testing::visibleTexts(view)), sorted(c.texts)) << c.name;
        // Progress is one minus remaining over total: focusing(1200) of 1500 gives 0.2, zero left
        // gives 1, a full 1500 gives 0, overtime gives 1 in red, and a total of 0 gives 0.
        if (c.clockColor.isValid()) {
            EXPECT_EQ(textColor(*view.clockLabel()), c.clockColor) << c.name;
            EXPECT_DOUBLE_EQ(view.progressBar()->targetProgress(), c.progress) << c.name;
            EXPECT_EQ(view.progressBar()->fillColor(), c.barColor) << c.name;
        }
        // While clocked out, each "... min" label is orange for a task's own length and secondary
        // text for the setting's length.
        if (!c.status.isClockedIn()) {
            for (auto* l : view.findChildren<QLabel*>()) {
                if (!l->text().endsWith(" min")) continue;
                EXPECT_EQ(textColor(*l), c.custom ? Theme::orange() : Theme::secondaryText()) << c.name;
            }
        }
    }
}

// Each button does the same whether clicked, pressed with Space or pressed by a screen
// reader, whose press lets go, and clicks, a moment later.
TEST_F(TimerViewTest, EachButtonSendsItsTimerActionHoweverItIsPressed) {
    // Three ways to press a button; the whole stage walk below runs once for each.
    const std::pair<const char*, std::function<void(QPushButton*)>> ways[] = {
        {"mouse", [](QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"Space", [](QPushButton* b) { QTest::keyClick(b, Qt::Key_Space); }},
        {"screen reader",
         [](QPushButton* b) { EXPECT_TRUE(testing::performAction(*b, QAccessibleActionInterface::pressAction())); }},
    };
    for (const auto& [way, use] : ways) {
        SCOPED_TRACE(way);
        Timer::State initial;
        initial.focusDurationMin.set(25);
        initial.shortBreakDurationMin.set(5);
        initial.longBreakDurationMin.set(15);
        // With automatic start off, a break begins paused, which the sequence below relies on.
        initial.autoStartNextSession.set(false);
        auto store = storeWith(std::move(initial));
        TimerView view(store->scoped());
        view.resize(360, 500);
        view.show();
        // The store's current activity, empty while clocked out.
        const auto stage = [&] { return store->state().status.activity(); };
        // Rebinds use by init-capture, since C++17 cannot capture a structured binding by name.
        const auto press = [&, &use = use](const char* title) {
            QPushButton* b = button(view, title);
            ASSERT_NE(b, nullptr) << title;
            // Each button must be reachable by Tab.
            EXPECT_EQ(b->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << title;
            QSignalSpy clicked(b, &QPushButton::clicked);
            use(b);
            // Mouse and Space emit clicked at once; the screen-reader press emits it later, so the
            // spy waits up to 30 seconds.
            EXPECT_TRUE(!clicked.isEmpty() || clicked.wait(30000)) << title;
        };

        press("Clock In");
        // Clocking in must yield an activity before it is dereferenced below.
        ASSERT_TRUE(stage());
        EXPECT_EQ(*stage(), TimerActivityState::focusing(1500));

        // Without automatic start a break waits: the panel offers to start it.
        press("Start Break");
        EXPECT_EQ(*stage(), TimerActivityState::breakTime(300));
        EXPECT_TRUE(store->state().isPaused);
        // Starting the waiting stage clears the pause but keeps the short break.
        press("Start Next Stage");
        EXPECT_FALSE(store->state().isPaused);

        // Both ways out of a break lead to focus.
        for (const char* title : {"Start Focus", "Skip"}) {
            press(title);
            EXPECT_EQ(*stage(), TimerActivityState::focusing(1500)) << title;
            press("Long Break");
            EXPECT_EQ(*stage(), TimerActivityState::longBreak(900)) << title;
        }

        press("Clock Out");
        EXPECT_FALSE(store->state().status.isClockedIn());
        // After clocking out, the Clock In button is visible again.
        EXPECT_TRUE(button(view, "Clock In"));
    }
}

TEST_F(TimerViewTest, TheClockFollowsTheTicksOfTheCountdown) {
    Timer::State initial;
    initial.focusDurationMin.set(25);
    auto store = storeWith(std::move(initial));
    TimerView view(store->scoped());
    view.show();
    store->send(Timer::ClockInTapped{});
    EXPECT_EQ(view.clockLabel()->text(), "25:00");
    // Two seconds on the manual clock should bring 25:00 down to 24:58, polled until the label
    // catches up.
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(testing::eventually([&] { return view.clockLabel()->text().toStdString(); }, std::string("24:58")));
}

TEST(TimerViewClockTextTest, WritesMinutesAndSecondsWithTwoDigitsAndOvertimeAfterAPlus) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{1500, "25:00"},
                 {59, "00:59"},
                 {0, "00:00"},
                 {6000, "100:00"},
                 {-1, "+00:01"},
                 {-75, "+01:15"},
                 {std::numeric_limits<std::int64_t>::min(), "+153722867280912930:08"}};
    // Minutes are not folded into hours, so 6000 seconds is "100:00"; negative values show
    // overtime after a plus. The int64 minimum has magnitude 9223372036854775808 seconds, which is
    // 153722867280912930 minutes and 8 seconds.
    for (const auto& c : cases) EXPECT_EQ(TimerView::clockText(c.seconds), QString(c.text)) << c.seconds;
}

}  // namespace
}  // namespace tavlen
