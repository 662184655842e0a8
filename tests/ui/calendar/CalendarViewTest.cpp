/*
 * Tests the History tab's week calendar through the real root view over a session database in a
 * temporary folder, with "now" held in a shared atomic and Berlin as the fixed zone. SetUp
 * installs those values in a dependency scope for the view; openHistory gives the store the same
 * ones plus storage over the database, then waits for the week's load. Each test adds sessions
 * with add, sets the clock with setNow, opens the tab and checks block geometry, titles, the
 * current-time line and accessible text. The expected rectangles come from a 40-point gutter, a
 * 35-point header, 80-point day columns and 40 points per hour.
 */
#include "ui/app/DesktopFixture.h"

#include "base/Dependencies.h"
#include "storage/AppDatabase.h"
#include "storage/SessionRecordStorage.h"
#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"
#include "ui/calendar/CalendarView.h"
#include "ui/calendar/SessionBlockView.h"
#include "ui/calendar/WeekTimelineView.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <optional>

namespace tavlen {
namespace {

using App = AppFeature;

// The History tab of the real root view over a real session database, with "now" and
// the zone fixed for the store and for the view's drawing alike.
class CalendarViewTest : public testing::DesktopFixture {
protected:
    void SetUp() override {
        // The scope needs these values before any view is built, so SetUp installs them and keeps
        // the scope alive until TearDown.
        values.set<NowKey>(nowFunction());
        values.set<CalendarKey>(CalendarKey::fixed(berlin));
        scope.emplace(values);
    }
    void TearDown() override {
        // The view reads the store, so it goes first, and the scope that held the values for both
        // goes last.
        view.reset();
        store.reset();
        scope.reset();
    }

    std::function<Date()> nowFunction() const {
        // Captures the shared pointer, not its value, so a later setNow is seen by every function
        // built here, the store's included.
        return [now = nowSeconds] { return Date(now->load()); };
    }
    Date at(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) const {
        return berlin.date(year, month, day, hour, minute).value();
    }
    void setNow(Date date) { nowSeconds->store(date.secondsSinceReferenceDate()); }

    SessionRecord add(std::uint64_t id, const std::string& title, Date start, std::optional<Date> end,
                      std::size_t activities = 0) {
        // Task ids are offset by 500 so none equals a session id here; every record is a 25-minute
        // pomodoro with a short break, which the accessible texts below show as "[Pomodoro
        // 25min]".
        SessionRecord record{.id = Uuid::fromInt(id),
                             .taskID = Uuid::fromInt(500 + id),
                             .taskTitle = title,
                             .startTime = start,
                             .endTime = end,
                             .sessionType = SessionType::pomodoro(25, BreakType::shortBreak),
                             .activities = {}};
        for (std::size_t i = 0; i < activities; ++i) {
            // Activity ids are 1000 times the session id plus the index, e.g. 4000 to 4004 for the
            // five of session 4.
            record.activities.push_back(WorkActivity{.id = Uuid::fromInt(1000 * id + i),
                                                     .title = "commit " + std::to_string(i + 1),
                                                     .detail = "",
                                                     .timestamp = start,
                                                     .sourceIdentifier = std::to_string(1000 * id + i)});
        }
        database->startRecord(record);
        return record;
    }

    // Opens the popup's content on the History tab and waits for the week's load.
    CalendarView& openHistory() {
        auto options = this->options();
        // The store gets the same clock and zone as the scope in SetUp, and its session storage
        // reads the test's database.
        options.dependencies.set<NowKey>(nowFunction());
        options.dependencies.set<CalendarKey>(CalendarKey::fixed(berlin));
        options.dependencies.set<SessionRecordStorage>(SessionRecordStorage::over(database));
        store = std::make_unique<Store<App>>(App::State{}, App(), std::move(options));
        view = std::make_unique<AppView>(store->scoped());
        view->show();
        view->tabs()->setCurrentIndex(TabsView::history);
        auto* calendar = dynamic_cast<CalendarView*>(view->tabs()->widget(TabsView::history));
        EXPECT_NE(calendar, nullptr);
        // Waits until the store reports the week loaded, then lets the view lay out the blocks.
        EXPECT_TRUE(testing::eventually([&] { return store->state().calendar.isLoading; }, false));
        QApplication::processEvents();
        return *calendar;
    }

    static QRect frameOf(const CalendarView& calendar, const std::string& title) {
        for (auto* block : calendar.timeline()->blocks()) {
            // Blocks are looked up by title, so titles must be unique; an unknown title gives an
            // empty rectangle that matches no expected frame.
            if (block->title().toStdString() == title) return block->geometry();
        }
        return {};
    }
    // What a screen reader reads as the widget's description.
    static QString accessibleDescription(QWidget& widget) {
        auto* accessible = QAccessible::queryAccessibleInterface(&widget);
        return accessible ? accessible->text(QAccessible::Description) : QString();
    }
    static QStringList texts(const std::vector<QLabel*>& labels) {
        QStringList list;
        for (auto* label : labels) list << label->text();
        return list;
    }

    testing::TempDir databaseFolder;
    std::shared_ptr<AppDatabase> database = AppDatabase::open(databaseFolder.path());
    LocalCalendar berlin = LocalCalendar::named("Europe/Berlin").value();
    std::shared_ptr<std::atomic<double>> nowSeconds = std::make_shared<std::atomic<double>>(0);
    DependencyValues values{DependencyValues::Context::test};
    std::optional<DependencyScope> scope;
    std::unique_ptr<Store<App>> store;
    std::unique_ptr<AppView> view;
};

TEST_F(CalendarViewTest, TheWeeksSessionsStandOnTheTimeline) {
    setNow(at(2025, 6, 11, 14, 30));  // Wednesday
    add(1, "設計レビューの準備", at(2025, 6, 10, 9, 15), at(2025, 6, 10, 10), 2);
    add(2, "Mail", at(2025, 6, 11, 9), at(2025, 6, 11, 10));
    add(3, "Review", at(2025, 6, 11, 9, 30), at(2025, 6, 11, 10, 30));
    add(4, "Planning", at(2025, 6, 9, 13), at(2025, 6, 9, 14, 30), 5);
    add(5, "Running", at(2025, 6, 11, 13), std::nullopt);
    add(6, "Late Sunday", at(2025, 6, 8, 23), at(2025, 6, 9, 1));  // filed under last week

    auto& calendar = openHistory();
    // Wednesday 11 June puts the week on Monday 9 to Sunday 15.
    EXPECT_EQ(calendar.titleLabel()->text(), "2025/6/9 - 6/15");
    EXPECT_EQ(texts(calendar.timeline()->weekdays()), (QStringList{"月", "火", "水", "木", "金", "土", "日"}));
    EXPECT_EQ(texts(calendar.timeline()->dayNumbers()), (QStringList{"9", "10", "11", "12", "13", "14", "15"}));
    for (int d = 0; d < 7; ++d) {
        const QColor color = calendar.timeline()->dayNumbers()[d]->palette().color(QPalette::WindowText);
        // Only the third day number, today's, is drawn in blue.
        EXPECT_EQ(color == Theme::blue(), d == 2) << d;
    }

    // Five blocks, not six: the session that starts late on Sunday the 8th belongs to the previous
    // week.
    ASSERT_EQ(calendar.timeline()->blocks().size(), 5u);
    // Gutter 40 and header 35, day columns of 80, 40 per hour.
    EXPECT_EQ(frameOf(calendar, "設計レビューの準備"), QRect(40 + 80 + 2, 35 + 370, 74, 30));
    // Mail at 9:00 in the third column: x = 40 + 2 × 80 + 2 and y = 35 + 9 × 40, one hour or 40
    // points tall; it overlaps Review, so each gets a half column 36 wide.
    EXPECT_EQ(frameOf(calendar, "Mail"), QRect(40 + 160 + 2, 35 + 360, 36, 40));
    // Review starts at 9:30, 20 points lower, in the column's second half, 40 points in.
    EXPECT_EQ(frameOf(calendar, "Review"), QRect(40 + 160 + 40, 35 + 380, 36, 40));
    // Running has no end and is drawn up to now: 13:00 to 14:30 gives 60 points of height.
    EXPECT_EQ(frameOf(calendar, "Running"), QRect(40 + 160 + 2, 35 + 520, 74, 60));
    EXPECT_EQ(frameOf(calendar, "Planning"), QRect(40 + 2, 35 + 520, 74, 60));
    for (auto* block : calendar.timeline()->blocks()) {
        // Only Planning's block is expected to show an activity count.
        EXPECT_EQ(block->activityText(), block->title() == "Planning" ? "5" : "") << block->title().toStdString();
        EXPECT_EQ(block->accessibleName(), block->title());
        EXPECT_EQ(block->focusPolicy(), Qt::StrongFocus);
    }

    auto* line = calendar.timeline()->currentTimeLine();
    EXPECT_TRUE(line->isVisible());
    // 14:30 is 14.5 × 40 = 580 below the header, so y = 615; the line spans all seven columns, 7 ×
    // 80 = 560.
    EXPECT_EQ(line->geometry(), QRect(40, 615, 560, 2));  // 14:30
    EXPECT_FALSE(calendar.loadingIndicator()->isVisible());

    // Scrolls to 8:00 so the morning sessions are in the snapshot.
    calendar.scrollArea()->verticalScrollBar()->setValue(8 * 40);
    const auto path = testing::saveSnapshot(*view, "calendar-week");
    EXPECT_EQ(QImage(path).size(), QSize(400, 600));

    // Last week: no line, its own sessions; the one across midnight is cut at the day's end.
    QTest::mouseClick(calendar.previousButton(), Qt::LeftButton);
    EXPECT_EQ(calendar.titleLabel()->text(), "2025/6/2 - 6/8");
    EXPECT_TRUE(testing::eventually([&] { return store->state().calendar.isLoading; }, false));
    EXPECT_FALSE(line->isVisible());
    ASSERT_EQ(calendar.timeline()->blocks().size(), 1u);
    // 23:00 in the seventh column is 35 + 23 × 40 = 955, and the block is 40 points tall, the hour
    // left before midnight, though the session runs to 1:00.
    EXPECT_EQ(frameOf(calendar, "Late Sunday"), QRect(40 + 6 * 80 + 2, 35 + 920, 74, 40));
    EXPECT_EQ(accessibleDescription(*calendar.timeline()->blocks().front()),
              "6/8(日) 23:00 - 6/9 1:00\nLate Sunday (120min) [Pomodoro 25min]");
    calendar.scrollArea()->verticalScrollBar()->setValue(18 * 40);
    calendar.scrollArea()->horizontalScrollBar()->setValue(calendar.scrollArea()->horizontalScrollBar()->maximum());
    testing::saveSnapshot(*view, "calendar-previous-week");

    QTest::mouseClick(calendar.nextButton(), Qt::LeftButton);
    EXPECT_TRUE(testing::eventually([&] { return store->state().calendar.isLoading; }, false));
    EXPECT_EQ(calendar.titleLabel()->text(), "2025/6/9 - 6/15");
    EXPECT_EQ(calendar.timeline()->blocks().size(), 5u);
    EXPECT_TRUE(line->isVisible());
}

// However many sessions overlap, their blocks stand side by side within their day, and
// each tells a screen reader its day and times before its hover text.
TEST_F(CalendarViewTest, OverlappingSessionsStandSideBySide) {
    setNow(at(2025, 6, 11, 14, 30));  // Wednesday
    struct Day {
        unsigned date;
        int sessions;
    };
    // Days with 1, 2, 3 and 5 sessions; each later one starts ten minutes and ends five minutes
    // after the one before, so all sessions of a day overlap.
    const Day days[] = {{9, 1}, {10, 2}, {12, 3}, {13, 5}};
    std::uint64_t id = 1;
    for (const auto& day : days) {
        for (int i = 0; i < day.sessions; ++i, ++id) {
            add(id, "Session " + std::to_string(id), at(2025, 6, day.date, 9, 10 * i),
                at(2025, 6, day.date, 10, 30 + 5 * i));
        }
    }
    auto& calendar = openHistory();
    const auto& blocks = calendar.timeline()->blocks();
    // id ends one past the last session, so this is the count, 1 + 2 + 3 + 5 = 11.
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(id - 1));

    // One and two columns as ever; from three on, the columns share the day's width.
    EXPECT_EQ(frameOf(calendar, "Session 1"), QRect(40 + 2, 35 + 360, 74, 60));
    EXPECT_EQ(frameOf(calendar, "Session 2"), QRect(40 + 80 + 2, 35 + 360, 36, 60));
    // 9:10 to 10:35: from 366.7 to 423.3 points below 0:00, each edge to the nearest pixel.
    EXPECT_EQ(frameOf(calendar, "Session 3"), QRect(40 + 80 + 40, 35 + 367, 36, 56));
    for (const auto& day : days) {
        const int d = static_cast<int>(day.date) - 9;
        const QRect column(40 + d * 80, 35, 80, 24 * 40);
        std::vector<QRect> frames;
        for (auto* block : blocks) {
            if (block->geometry().intersects(column)) frames.push_back(block->geometry());
        }
        SCOPED_TRACE(std::to_string(day.sessions) + " at once");
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(day.sessions));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(column.contains(frames[i])) << i;
            // With 76 points of usable width shared by n columns, each must be at least 76 / n - 3
            // wide, 12 points for five.
            EXPECT_GE(frames[i].width(), 76 / day.sessions - 3) << i;
            for (std::size_t j = i + 1; j < frames.size(); ++j) EXPECT_FALSE(frames[i].intersects(frames[j])) << i << j;
        }
    }

    calendar.scrollArea()->verticalScrollBar()->setValue(8 * 40);
    testing::saveSnapshot(*view, "calendar-overlaps");

    for (auto* block : blocks) {
        if (block->title() != "Session 5") continue;
        // Session 5 is the second on the 12th, 9:10 to 10:35, 85 minutes; its description puts day
        // and times before the hover text, and the tooltip is that hover text alone.
        EXPECT_EQ(accessibleDescription(*block), "6/12(木) 9:10 - 10:35\nSession 5 (85min) [Pomodoro 25min]");
        EXPECT_EQ(block->toolTip(), "Session 5 (85min) [Pomodoro 25min]");
    }
}

// A week across New Year names both years; left open across Sunday midnight, the tab
// moves to the new week and loads it.
TEST_F(CalendarViewTest, TheTabFollowsTheCurrentWeekAcrossSundayMidnight) {
    setNow(at(2026, 1, 4, 23, 59));
    add(1, "Old year", at(2025, 12, 30, 10), at(2025, 12, 30, 11));
    add(2, "After midnight", at(2026, 1, 5, 0, 10), at(2026, 1, 5, 0, 40));

    auto& calendar = openHistory();
    // Sunday 4 January 2026 falls in the week from 29 December, so the title names both years.
    EXPECT_EQ(calendar.titleLabel()->text(), "2025/12/29 - 2026/1/4");
    // Only the old-year session is in that week; the one after midnight belongs to the next.
    ASSERT_EQ(calendar.timeline()->blocks().size(), 1u);

    // At 23:59 the week has not changed, so no load starts.
    calendar.checkWeekChange();  // nothing changed yet
    EXPECT_FALSE(store->state().calendar.isLoading);

    setNow(at(2026, 1, 5, 0, 50));
    // With the clock in Monday, the check moves the tab to the new week and starts its load.
    calendar.checkWeekChange();
    EXPECT_EQ(calendar.titleLabel()->text(), "2026/1/5 - 1/11");
    EXPECT_TRUE(testing::eventually([&] { return store->state().calendar.isLoading; }, false));
    ASSERT_EQ(calendar.timeline()->blocks().size(), 1u);
    EXPECT_EQ(calendar.timeline()->blocks().front()->title(), "After midnight");
    // 0:50 is 50 / 60 × 40 ≈ 33.3 points, which appears as 33 after rounding.
    EXPECT_EQ(calendar.timeline()->currentTimeLine()->geometry(), QRect(40, 35 + 33, 560, 2));  // 0:50
}

TEST(CalendarViewTitleTest, TitlesNameTheYearOnceWithinAYear) {
    const auto berlin = LocalCalendar::named("Europe/Berlin").value();
    const auto days = [&](int year, unsigned month, unsigned day) {
        return CalendarWeek::containing(berlin.date(year, month, day, 12).value(), 0, berlin)->days(berlin);
    };
    // Within one year the second date drops the year; across New Year both dates carry it.
    EXPECT_EQ(CalendarView::weekTitle(days(2026, 1, 7), berlin), "2026/1/5 - 1/11");
    EXPECT_EQ(CalendarView::weekTitle(days(2025, 12, 31), berlin), "2025/12/29 - 2026/1/4");
    EXPECT_EQ(CalendarView::weekTitle(days(2025, 3, 26), berlin), "2025/3/24 - 3/30");
    // An empty list of days gives an empty title.
    EXPECT_EQ(CalendarView::weekTitle({}, berlin), "");
}

}  // namespace
}  // namespace tavlen
