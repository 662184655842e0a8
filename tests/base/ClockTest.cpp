#include "base/ContinuousClock.h"
#include "base/ManualClock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;

TEST(ContinuousClockTest, ACancelledSleepWakesAtOnceAndReportsTheCancellation) {
    ContinuousClock clock;
    std::stop_source stop;
    std::atomic<bool> result{true};
    std::thread sleeper([&] { result = clock.sleep(std::chrono::hours(1), stop.get_token()); });
    stop.request_stop();
    sleeper.join();  // would hang for an hour if the stop did not wake it
    EXPECT_FALSE(result);
    EXPECT_TRUE(clock.sleep(1ms, std::stop_token()));
}

TEST(ContinuousClockTest, TheTimerTicksUntilStopped) {
    ContinuousClock clock;
    std::stop_source stop;
    int ticks = 0;
    clock.timer(1ms, stop.get_token(), [&](std::int64_t) {
        if (++ticks == 3) stop.request_stop();
    });
    EXPECT_EQ(ticks, 3);
}

TEST(ContinuousClockTest, CountsTheTimeSinceBootSuspendedTimeIncluded) {
    ContinuousClock clock;
    const auto boottime = [] {
        timespec now{};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        return std::chrono::nanoseconds(std::chrono::seconds(now.tv_sec)) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto before = boottime();
    const auto now = clock.now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, boottime());
    EXPECT_TRUE(clock.sleepUntil(now + 1ms, std::stop_token()));
    EXPECT_GE(boottime(), now + 1ms);
}

TEST(ManualClockTest, ATimerCatchesUpAJumpInOneTickAndKeepsItsDeadlines) {
    ManualClock clock;
    std::stop_source stop;
    std::mutex mutex;
    std::vector<std::int64_t> ticks;
    clock.activity()->begin();
    std::thread timer([&] {
        clock.timer(1s, stop.get_token(), [&](std::int64_t intervals) {
            std::lock_guard lock(mutex);
            ticks.push_back(intervals);
        });
        clock.activity()->end();
    });
    const auto seen = [&] {
        std::lock_guard lock(mutex);
        return ticks;
    };
    clock.advance(2s);
    EXPECT_EQ(seen(), (std::vector<std::int64_t>{1, 1}));
    // A suspend of 20 minutes and a half second: the 1200 missed ticks come as one.
    clock.jump(1200s + 500ms);
    EXPECT_EQ(seen(), (std::vector<std::int64_t>{1, 1, 1200}));
    // The next tick keeps to the whole seconds since the start.
    clock.advance(499ms);
    EXPECT_EQ(seen().size(), 3u);
    clock.advance(1ms);
    EXPECT_EQ(seen(), (std::vector<std::int64_t>{1, 1, 1200, 1}));
    // A jump shorter than the time to the next tick wakes nobody early.
    clock.jump(300ms);
    EXPECT_EQ(seen().size(), 4u);
    stop.request_stop();
    timer.join();
}

TEST(ManualClockTest, SleepersWakeInDeadlineOrderWhenTimeReachesThem) {
    ManualClock clock;
    std::mutex mutex;
    std::vector<int> woken;
    auto sleeper = [&](int seconds) {
        clock.activity()->begin();  // a registered worker, as the store's effects are
        return std::thread([&, seconds] {
            if (clock.sleep(std::chrono::seconds(seconds), std::stop_token())) {
                std::lock_guard lock(mutex);
                woken.push_back(seconds);
            }
            clock.activity()->end();
        });
    };
    auto late = sleeper(3);
    auto early = sleeper(1);
    clock.advance(2s);
    EXPECT_EQ(woken, std::vector<int>{1});
    clock.advance(1s);
    late.join();
    early.join();
    EXPECT_EQ(woken, (std::vector<int>{1, 3}));
    EXPECT_EQ(clock.now(), std::chrono::nanoseconds(3s));
}

TEST(ManualClockTest, AStopEndsASleepWithoutMovingTime) {
    ManualClock clock;
    std::stop_source stop;
    std::latch checked(1);
    clock.activity()->begin();
    std::atomic<bool> result{true};
    std::thread sleeper([&] {
        result = clock.sleep(10s, stop.get_token());
        checked.wait();
        clock.activity()->end();
    });
    while (clock.sleeperCount() == 0) std::this_thread::yield();
    stop.request_stop();
    // Busy from the stop on, before the sleeper runs again: a wait for idle in between
    // would otherwise see no work while the sleeper's is still to come.
    EXPECT_EQ(clock.activity()->busy(), 1);
    checked.count_down();
    sleeper.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(clock.now(), std::chrono::nanoseconds(0));
}

}  // namespace
}  // namespace tavlen
