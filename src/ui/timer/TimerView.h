#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/timer/TimerFeature.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

class QLabel;
class QPushButton;

namespace tavlen {

class StageProgressBar;

// The timer's panel: ready to clock in, or the stage with its clock, progress bar and
// the buttons of that stage. Every button sends one timer action; the view keeps nothing.
class TimerView : public QWidget {
public:
    using Store = ScopedStore<TimerFeature::State, TimerFeature::Action>;

    explicit TimerView(Store store, QWidget* parent = nullptr);

    // "25:00"; overtime (below zero) as "+01:15"; minutes may have more digits.
    static QString clockText(std::int64_t remainingSeconds);

    QLabel* clockLabel() const { return clock_; }
    StageProgressBar* progressBar() const { return progress_; }

private:
    // Everything the panel shows, as values.
    using Shown = std::tuple<SessionStatus, bool, std::int64_t, std::optional<std::int64_t>, std::string, std::int64_t>;
    static Shown select(const TimerFeature::State& state);

    QWidget* buildClockedOut();
    QWidget* buildClockedIn();
    QWidget* buildStatusCard();
    QPushButton* button(const char* title, TimerFeature::Action action);
    void render(const Shown& shown);

    Store store_;
    QWidget* clockedOut_ = nullptr;
    QLabel* taskTitle_ = nullptr;
    QLabel* focusLength_ = nullptr;
    QWidget* clockedIn_ = nullptr;
    QLabel* stage_ = nullptr;
    QLabel* paused_ = nullptr;
    QLabel* custom_ = nullptr;
    QLabel* clock_ = nullptr;
    StageProgressBar* progress_ = nullptr;
    QPushButton* startNextStage_ = nullptr;
    QWidget* breakButtons_ = nullptr;
    QWidget* focusButtons_ = nullptr;
    Subscription observation_;
};

}  // namespace tavlen
