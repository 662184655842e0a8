/*
 * The history tab: a header with previous and next week buttons around the week's date range, a
 * scrollable WeekTimelineView of the shown week, and a busy bar over it while loading. render
 * reads the week offset, records and loading flag from the store, with now and the calendar from
 * dependencies, and runs at construction and on each change of select's value. While the view is
 * shown, a single-shot weekCheck_ wakes at the week's end, or within five minutes; if the current
 * week's start differs from the one last drawn, it sends OnAppear and redraws.
 */
#include "ui/calendar/CalendarView.h"

#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/calendar/WeekTimelineView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tavlen {
namespace {

using Feature = CalendarFeature;

// The week check wakes at the week's end, and at least this often, so that a laptop that
// slept through Sunday midnight catches up soon after waking.
constexpr std::chrono::milliseconds longestCheckInterval = std::chrono::minutes(5);

// Icon recoloured on each theme change; StrongFocus makes the button reachable by Tab as well as
// by click.
QToolButton* chevron(const char* symbol, const QString& name) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    Theme::follow(*button, [button, symbol] {
        button->setIcon(QIcon(Symbols::pixmap(QString::fromUtf8(symbol), 16, Theme::primaryText(), 2.0)));
    });
    button->setIconSize(QSize(16, 16));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The week containing now at offset 0, or nullopt when shownWeek gives none.
std::optional<CalendarWeek> currentWeek() { return Feature::shownWeek(0); }

}  // namespace

// The second date drops the year when both ends share one: within a year it uses monthDay, across
// a new year both ends use slashDay. No days give an empty title.
std::string CalendarView::weekTitle(const std::vector<Date>& days, const LocalCalendar& calendar) {
    if (days.empty()) return {};
    const Date first = days.front();
    const Date last = days.back();
    const bool sameYear = calendar.components(first).year == calendar.components(last).year;
    return DateFormat::format(first, DateFormat::Pattern::slashDay, calendar) + " - " +
           DateFormat::format(last, sameYear ? DateFormat::Pattern::monthDay : DateFormat::Pattern::slashDay, calendar);
}

// Only these three fields trigger a redraw; the week's title itself is worked out in render.
CalendarView::Shown CalendarView::select(const Feature::State& state) {
    return {state.weekOffset, state.weeklyRecords, state.isLoading};
}

CalendarView::CalendarView(Store store, LocaleDateFormatter weekdayFormatter, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    timeline_ = new WeekTimelineView(std::move(weekdayFormatter));
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(timeline_);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setAccessibleName(QStringLiteral("Week"));
    layout->addWidget(scroll_, 1);

    // Over the scroll view, not in it: it stays in place while the week scrolls.
    loading_ = new QProgressBar(this);
    // A 0..0 range makes QProgressBar a busy indicator with no fixed value.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedSize(48, 6);
    loading_->setAccessibleName(QStringLiteral("Loading"));
    loading_->hide();

    weekCheck_ = new QTimer(this);
    weekCheck_->setSingleShot(true);
    // Each timeout checks and then re-arms, so the check keeps running for as long as the view is
    // shown.
    connect(weekCheck_, &QTimer::timeout, this, [this] {
        checkWeekChange();
        armWeekCheck();
    });

    // render reads the store directly, so the Shown value passed in is not used.
    observation_ = store_.observe(&CalendarView::select, [this](const Shown&) { render(); });
    render();
}

QWidget* CalendarView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    previous_ = chevron("chevron.left", QStringLiteral("Previous week"));
    next_ = chevron("chevron.right", QStringLiteral("Next week"));
    title_ = new QLabel;
    title_->setFont(Theme::font(Theme::TextStyle::headline));
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    connect(previous_, &QToolButton::clicked, this, [this] { store_.send(Feature::PreviousWeekTapped{}); });
    connect(next_, &QToolButton::clicked, this, [this] { store_.send(Feature::NextWeekTapped{}); });
    row->addWidget(previous_);
    row->addStretch();
    row->addWidget(title_);
    row->addStretch();
    row->addWidget(next_);
    return header;
}

void CalendarView::render() {
    const auto& state = store_.state();
    // Now and the calendar come from dependencies, so the week and title follow whatever those
    // keys supply.
    const Date now = dependency<NowKey>()();
    const LocalCalendar calendar = dependency<CalendarKey>()();
    const auto week = CalendarWeek::containing(now, state.weekOffset, calendar);
    const auto days = week ? week->days(calendar) : std::vector<Date>{};
    title_->setText(QString::fromStdString(weekTitle(days, calendar)));
    title_->setAccessibleName(title_->text());
    // The last flag marks the shown week as the current one, offset 0.
    timeline_->display(days, state.weeklyRecords, state.weekOffset == 0, now, calendar);
    loading_->setVisible(state.isLoading);
    // Placed and raised only while shown, so it sits over the scroll area, a sibling added
    // earlier.
    if (state.isLoading) {
        placeLoadingIndicator();
        loading_->raise();
    }
    // The current week's start is recorded whatever week is shown, for checkWeekChange to compare.
    const auto current = CalendarWeek::containing(now, 0, calendar);
    drawnCurrentWeek_ = current ? std::optional<Date>(current->start) : std::nullopt;
}

void CalendarView::checkWeekChange() {
    const auto week = currentWeek();
    const auto start = week ? std::optional<Date>(week->start) : std::nullopt;
    // Same start as when last drawn: the week has not turned, so nothing is sent.
    if (start == drawnCurrentWeek_) return;
    store_.send(Feature::OnAppear{});
    render();  // the new week's columns, also when the loading state was already on
}

void CalendarView::armWeekCheck() {
    const auto week = currentWeek();
    auto wait = longestCheckInterval;
    if (week) {
        // The difference is scaled by 1000 into milliseconds: 90.2 left gives 90200 + 500 = 90700
        // ms, under the 300000 ms cap, so the check waits 90.7 s; with days left the wait stays
        // five minutes. A passed end clamps to 0 and waits 500 ms.
        const double untilEnd = week->end - dependency<NowKey>()();
        // A little after the week's end, so that the check sees the new week.
        const auto untilNewWeek =
            std::chrono::milliseconds(static_cast<long long>(std::max(0.0, untilEnd) * 1000) + 500);
        wait = std::min(wait, untilNewWeek);
    }
    weekCheck_->start(wait);
}

void CalendarView::placeLoadingIndicator() {
    const QRect area = scroll_->geometry();
    // Centred on the scroll area's rectangle, both being in this widget's coordinates.
    loading_->move(area.center() - QPoint(loading_->width() / 2, loading_->height() / 2));
}

void CalendarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show, from the window system, does not reload, but still arms the week check.
    if (!event->spontaneous()) store_.send(Feature::OnAppear{});
    armWeekCheck();
}

void CalendarView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No checks while hidden; the next show re-arms from the time then.
    weekCheck_->stop();
}

void CalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Re-centred on each resize, since the scroll area's rectangle moves with it.
    placeLoadingIndicator();
}

}  // namespace tavlen
