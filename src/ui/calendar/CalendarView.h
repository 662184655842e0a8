#pragma once

#include "base/LocaleDateFormatter.h"
#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/calendar/CalendarFeature.h"

#include <QWidget>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;

namespace tavlen {

class WeekTimelineView;

// The work calendar: a header that moves between weeks under the week's dates, and the
// week's sessions on a 24-hour timeline. It keeps nothing of its own; the days, the title
// and the current-time line follow the current time at each drawing.
class CalendarView : public QWidget {
public:
    using Store = ScopedStore<CalendarFeature::State, CalendarFeature::Action>;

    CalendarView(Store store, LocaleDateFormatter weekdayFormatter, QWidget* parent = nullptr);

    // "2026/1/5 - 1/11" within a year, "2025/12/29 - 2026/1/4" across years; empty
    // without days.
    static std::string weekTitle(const std::vector<Date>& days, const LocalCalendar& calendar);

    // Loads the week again when the current week is no longer the one last drawn, as when
    // the calendar stays open across Sunday midnight. Called by a timer while shown.
    void checkWeekChange();

    QLabel* titleLabel() const { return title_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QProgressBar* loadingIndicator() const { return loading_; }
    WeekTimelineView* timeline() const { return timeline_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Shown = std::tuple<std::int64_t, CalendarFeature::WeeklyRecords, bool>;
    static Shown select(const CalendarFeature::State& state);

    QWidget* buildHeader();
    void render();
    void placeLoadingIndicator();
    void armWeekCheck();

    Store store_;
    QLabel* title_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    WeekTimelineView* timeline_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QTimer* weekCheck_ = nullptr;
    std::optional<Date> drawnCurrentWeek_;
    Subscription observation_;
};

}  // namespace tavlen
