#include "base/ContinuousClock.h"
#include "base/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
    clock.timer(1ms, stop.get_token(), [&] {
        if (++ticks == 3) stop.request_stop();
    });
    EXPECT_EQ(ticks, 3);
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
    clock.activity()->begin();
    std::atomic<bool> result{true};
    std::thread sleeper([&] {
        result = clock.sleep(10s, stop.get_token());
        clock.activity()->end();
    });
    while (clock.sleeperCount() == 0) std::this_thread::yield();
    stop.request_stop();
    sleeper.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(clock.now(), std::chrono::nanoseconds(0));
}

}  // namespace
}  // namespace tavlen
