/*
 * Builds the timer tab from two stacked panels. One is shown while clocked out, with a heading,
 * the focused task title, the focus length and Clock In. The other is shown while an activity
 * exists, with a status card, a progress bar, stage buttons and Clock Out. Each button sends one
 * fixed TimerFeature action through the store. The view renders the current Shown once and then
 * again on each observed one; render picks the panel from status.activity() and fills only that
 * panel.
 */
#include "ui/timer/TimerView.h"

#include "ui/Theme.h"
#include "ui/timer/StageProgressBar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {

using Timer = TimerFeature;
using Style = Theme::TextStyle;

// Without a valid colour, the text takes the theme's and follows it.
void setTextColor(QLabel& l, const QColor& color) {
    // A default QPalette drops any colour set earlier. This is how the red overtime clock returns
    // to the theme colour.
    if (!color.isValid()) {
        l.setPalette(QPalette());
        return;
    }
    QPalette palette = l.palette();
    palette.setColor(QPalette::WindowText, color);
    l.setPalette(palette);
}

// The label is created without a parent and takes one when a layout adds it. An invalid colour
// leaves the palette untouched.
QLabel* label(const QString& text, Style style, const QColor& color, bool monospaced = false) {
    auto* l = new QLabel(text);
    l->setFont(Theme::font(style, monospaced));
    if (color.isValid()) setTextColor(*l, color);
    return l;
}

// A row of buttons at their natural width, centred.
QWidget* row(std::initializer_list<QPushButton*> buttons) {
    // The stretches on both sides keep the buttons at their natural width and centred.
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch();
    for (auto* b : buttons) layout->addWidget(b);
    layout->addStretch();
    return widget;
}

QString stageName(const TimerActivityState& activity) {
    // Overtime means a negative remaining time. Both kinds of break share the same overtime name.
    const bool overtime = activity.timeRemaining < 0;
    switch (activity.stage) {
        case TimerActivityState::Stage::focusing:
            return overtime ? "Focus Overtime" : "Focusing";
        case TimerActivityState::Stage::breakTime:
            return overtime ? "Break Overtime" : "Short Break";
        case TimerActivityState::Stage::longBreak:
            return overtime ? "Break Overtime" : "Long Break";
    }
    // This is reached only for a stage outside the three cases, and gives an empty name.
    return {};
}

double progressOf(const TimerActivityState& activity, std::int64_t totalSeconds) {
    // Overtime shows a full bar.
    if (activity.timeRemaining < 0) return 1;
    // For example, 300 seconds left of 1500 gives 1 - 0.2 = 0.8. A total of zero or less divides
    // by 1 instead.
    return 1 -
           static_cast<double>(activity.timeRemaining) / static_cast<double>(std::max<std::int64_t>(totalSeconds, 1));
}

}  // namespace

// 125 gives "02:05" and -61 gives "+01:01". Minutes are not capped, so 3600 gives "60:00".
QString TimerView::clockText(std::int64_t remainingSeconds) {
    // Unsigned, so that the most negative value has a magnitude too.
    const bool overtime = remainingSeconds < 0;
    // Negating in unsigned arithmetic wraps to the magnitude, which also covers the most negative
    // int64 value.
    const std::uint64_t magnitude =
        overtime ? 0 - static_cast<std::uint64_t>(remainingSeconds) : static_cast<std::uint64_t>(remainingSeconds);
    return QStringLiteral("%1%2:%3")
        .arg(overtime ? QStringLiteral("+") : QString())
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

TimerView::TimerView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    layout->addWidget(clockedOut_ = buildClockedOut());
    layout->addWidget(clockedIn_ = buildClockedIn());
    // Both panels exist before the first render, which shows one and hides the other.
    render(select(store_.state()));
    observation_ = store_.observe(&TimerView::select, [this](const Shown& shown) { render(shown); });
}

// Only these fields of the state feed render.
TimerView::Shown TimerView::select(const TimerFeature::State& state) {
    return {state.status,
            state.isPaused,
            state.currentTotalSeconds,
            state.customFocusDurationMin,
            state.focusedTaskTitle,
            state.focusDurationMin.get()};
}

QPushButton* TimerView::button(const char* title, TimerFeature::Action action) {
    auto* b = new QPushButton(QString::fromUtf8(title));
    // The action is captured by value, so each button always sends the one it was built with.
    connect(b, &QPushButton::clicked, this, [this, action] { store_.send(action); });
    return b;
}

QWidget* TimerView::buildClockedOut() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto* heading = new QWidget;
    auto* lines = new QVBoxLayout(heading);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(label("Ready to Focus", Style::title2, Theme::secondaryText()), 0, Qt::AlignHCenter);
    // The title stays empty and plain text until render fills it. It is hidden while the focused
    // task title is empty.
    taskTitle_ = label({}, Style::subheadline, QColor());
    taskTitle_->setTextFormat(Qt::PlainText);
    taskTitle_->setWordWrap(true);
    taskTitle_->setAlignment(Qt::AlignHCenter);
    lines->addWidget(taskTitle_);
    focusLength_ = label({}, Style::title3, Theme::secondaryText());
    lines->addWidget(focusLength_, 0, Qt::AlignHCenter);
    layout->addWidget(heading);

    auto* clockIn = button("Clock In", Timer::ClockInTapped{});
    Theme::styleButton(*clockIn, Theme::ButtonStyle::borderedProminent, Theme::ControlSize::large, Theme::blue());
    layout->addWidget(clockIn, 0, Qt::AlignHCenter);
    return widget;
}

QWidget* TimerView::buildStatusCard() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("statusCard"));
    card->setStyleSheet(
        QStringLiteral("#statusCard { background-color: palette(alternate-base); border-radius: 12px; }"));
    // The shadow is parented to the card and is drawn with it.
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 1);
    card->setGraphicsEffect(shadow);

    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    stage_ = label({}, Style::headline, QColor());
    paused_ = label("Paused - Click to Start", Style::caption2, Theme::orange());
    custom_ = label({}, Style::caption2, Theme::orange());
    lines->addWidget(stage_);
    lines->addWidget(paused_);
    lines->addWidget(custom_);
    layout->addLayout(lines);
    layout->addStretch();
    // The clock is monospaced and bold, so its width stays steady as the digits tick.
    clock_ = label({}, Style::title, QColor(), true);
    QFont clockFont = clock_->font();
    clockFont.setBold(true);
    clock_->setFont(clockFont);
    layout->addWidget(clock_, 0, Qt::AlignVCenter);
    return card;
}

QWidget* TimerView::buildClockedIn() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(buildStatusCard());
    layout->addWidget(progress_ = new StageProgressBar);

    using B = Theme::ButtonStyle;
    using S = Theme::ControlSize;
    // This button sends ResumeTimerTapped, and render shows it only while the timer is paused.
    startNextStage_ = button("Start Next Stage", Timer::ResumeTimerTapped{});
    Theme::styleButton(*startNextStage_, B::borderedProminent, S::large, Theme::green());
    layout->addWidget(startNextStage_, 0, Qt::AlignHCenter);

    auto* startFocus = button("Start Focus", Timer::SkipBreakTapped{});
    Theme::styleButton(*startFocus, B::borderedProminent, S::small, Theme::blue());
    // Start Focus and Skip both send SkipBreakTapped; they differ only in look.
    auto* skip = button("Skip", Timer::SkipBreakTapped{});
    Theme::styleButton(*skip, B::bordered, S::small, Theme::orange());
    layout->addWidget(breakButtons_ = row({startFocus, skip}));

    auto* startBreak = button("Start Break", Timer::StartBreakTapped{});
    Theme::styleButton(*startBreak, B::borderedProminent, S::small, Theme::green());
    auto* longBreak = button("Long Break", Timer::StartLongBreakTapped{});
    Theme::styleButton(*longBreak, B::bordered, S::small);
    layout->addWidget(focusButtons_ = row({startBreak, longBreak}));

    auto* clockOut = button("Clock Out", Timer::ClockOutTapped{});
    Theme::styleButton(*clockOut, B::bordered, S::large, Theme::red());
    layout->addWidget(clockOut, 0, Qt::AlignHCenter);
    return widget;
}

void TimerView::render(const Shown& shown) {
    // The binding goes by position, so these names must follow Shown's field order as select fills
    // it.
    const auto& [status, isPaused, totalSeconds, customMinutes, taskTitle, focusMinutes] = shown;
    const TimerActivityState* activity = status.activity();
    clockedOut_->setVisible(!activity);
    clockedIn_->setVisible(activity != nullptr);
    if (!activity) {
        taskTitle_->setText(QString::fromStdString(taskTitle));
        taskTitle_->setVisible(!taskTitle.empty());
        // A custom length overrides the default: custom 40 with a default of 25 shows "40 min" in
        // orange.
        focusLength_->setText(QStringLiteral("%1 min").arg(customMinutes.value_or(focusMinutes)));
        setTextColor(*focusLength_, customMinutes ? Theme::orange() : Theme::secondaryText());
        return;
    }
    const bool overtime = activity->timeRemaining < 0;
    stage_->setText(stageName(*activity));
    paused_->setVisible(isPaused);
    custom_->setVisible(customMinutes.has_value());
    if (customMinutes) custom_->setText(QStringLiteral("%1 min custom").arg(*customMinutes));
    clock_->setText(clockText(activity->timeRemaining));
    // Outside overtime, the invalid colour gives the clock back the theme's text colour.
    setTextColor(*clock_, overtime ? Theme::red() : QColor());
    // Red in overtime, blue while focusing, and green for either break.
    const QColor fill = overtime ? Theme::red() : activity->isFocusing() ? Theme::blue() : Theme::green();
    progress_->setProgress(progressOf(*activity, totalSeconds), fill);
    // Start Next Stage appears only while paused. The break row and the focus row follow the
    // activity's stage.
    startNextStage_->setVisible(isPaused);
    breakButtons_->setVisible(activity->isBreak());
    focusButtons_->setVisible(activity->isFocusing());
}

}  // namespace tavlen
