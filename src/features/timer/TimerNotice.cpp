/*
 * Builds each timer notice's title, body and identifier from fixed text. The two overtime notices
 * also put the elapsed time, as spelled by overtimeText, into the body and the raw second count
 * into the identifier.
 */
#include "features/timer/TimerNotice.h"

namespace tavlen {

TimerNotice TimerNotice::focusComplete() {
    return {"Focus Complete!", "フォーカス完了。休憩しましょう。", "tavlen-focus-complete"};
}

// Because the identifier carries the second count, 30 and 60 seconds of overtime get different
// identifiers.
TimerNotice TimerNotice::focusOvertime(std::int64_t seconds) {
    return {"Focus Overtime!", overtimeText(seconds) + "超過中。休憩しましょう。",
            "tavlen-overtime-" + std::to_string(seconds)};
}

// The prefix differs from the focus one, so break and focus overtime at the same count never share
// an identifier.
TimerNotice TimerNotice::breakOvertime(std::int64_t seconds) {
    return {"Break Overtime!", overtimeText(seconds) + "超過中。集中を始めましょう。",
            "tavlen-break-overtime-" + std::to_string(seconds)};
}

TimerNotice TimerNotice::shortBreakStart() { return {"Break Time!", "Take a short break.", "tavlen-break"}; }

TimerNotice TimerNotice::longBreakStart() { return {"Long Break Time!", "Time for a rest.", "tavlen-long-break"}; }

TimerNotice TimerNotice::focusStart() { return {"Focus Time!", "Let's get back to work.", "tavlen-focus"}; }

// Integer division splits the count. For example, 90 gives 1 and 30, which becomes "1分30秒", while
// 60 gives 1 and 0, and the zero seconds are left out, which becomes "1分".
std::string TimerNotice::overtimeText(std::int64_t seconds) {
    const auto minutes = seconds / 60;
    const auto rest = seconds % 60;
    std::string text = std::to_string(minutes) + "分";
    if (rest != 0) text += std::to_string(rest) + "秒";
    return text;
}

}  // namespace tavlen
