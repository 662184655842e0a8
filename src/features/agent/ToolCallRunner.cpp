#include "features/agent/ToolCallRunner.h"

#include "base/Dependencies.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace tavlen {
namespace {

// Longer than any tool can take; the wait for a given-up call ends when its tool returns.
constexpr Clock::Duration givenUpWait = std::chrono::hours(24 * 365);

std::string failureResult() {
    try {
        throw;
    } catch (const std::exception& error) {
        return std::string("エラー: ") + error.what();
    } catch (...) {
        return "エラー: unknown error";
    }
}

// What the workers and the reporting thread share; every member under `mutex`.
//
// The reporting thread waits for results on the clock, which a test's clock counts as
// idle. So that nobody looking at the clock sees a moment without work while a result is
// on its way, a worker stays at work until the reporting thread has taken what it
// brought: `reported` for a result in time, `collected` for the late one of a given-up call.
struct Board {
    explicit Board(std::size_t count)
        : startedAt(count),
          results(count),
          finished(count),
          abandoned(count),
          givenUp(count, false),
          collected(count, false) {}

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextToStart = 0;
    std::size_t reported = 0;  // the calls before this index have been reported
    bool stopping = false;     // start no further call
    bool closing = false;      // the run returns: nobody takes anything any more
    std::vector<std::optional<Clock::Instant>> startedAt;
    std::vector<std::optional<std::string>> results;
    std::vector<std::stop_source> finished;  // requested when the call's tool returned, or on stop
    std::vector<std::stop_source> abandoned;  // requested when the call is given up, or on stop
    std::vector<bool> givenUp;
    std::vector<bool> collected;
};

void work(Board& board, const std::vector<ToolCall>& calls, const ToolCallRunner::Execute& execute, Clock& clock,
          const DependencyValues& dependencies) {
    DependencyScope installed(dependencies);
    clock.beginWork();
    struct Ended {
        Clock& clock;
        ~Ended() { clock.endWork(); }
    } ended{clock};
    std::optional<std::size_t> last;
    bool lastGivenUp = false;
    while (true) {
        std::size_t index = 0;
        {
            std::lock_guard lock(board.mutex);
            if (lastGivenUp || board.stopping || board.nextToStart == calls.size()) break;
            index = board.nextToStart++;
            board.startedAt[index] = clock.now();
        }
        board.changed.notify_all();
        std::string result;
        try {
            result = execute(calls[index], board.abandoned[index].get_token());
        } catch (...) {
            result = failureResult();
        }
        {
            std::lock_guard lock(board.mutex);
            lastGivenUp = board.givenUp[index];
            // A given-up worker has been replaced already; its late result is dropped.
            if (!lastGivenUp) board.results[index] = std::move(result);
        }
        last = index;
        board.finished[index].request_stop();
    }
    if (!last) return;
    std::unique_lock lock(board.mutex);
    board.changed.wait(lock, [&] {
        return board.closing || (lastGivenUp ? board.collected[*last] : board.reported > *last);
    });
}

}  // namespace

std::string ToolCallRunner::timedOutResult(Clock::Duration limit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return "エラー: ツールの実行が制限時間 (" + std::to_string(seconds) + "秒) 内に終わりませんでした。";
}

void ToolCallRunner::run(const std::vector<ToolCall>& calls, const Execute& execute, const Report& report,
                         Clock& clock, Options options, std::stop_token stop) {
    if (calls.empty()) return;
    Board board(calls.size());
    // The tools resolve their clients on the workers as they would on this thread.
    const DependencyValues dependencies = DependencyValues::current();
    std::vector<std::jthread> workers;
    // Declared after the workers, so it ends first: whatever way `run` leaves, no worker
    // waits for it any more when the workers are joined.
    struct Closing {
        Board& board;
        ~Closing() {
            {
                std::lock_guard lock(board.mutex);
                board.stopping = true;
                board.closing = true;
            }
            board.changed.notify_all();
        }
    } closing{board};

    auto addWorker = [&] { workers.emplace_back([&] { work(board, calls, execute, clock, dependencies); }); };

    std::stop_callback onStop(stop, [&] {
        {
            std::lock_guard lock(board.mutex);
            board.stopping = true;
        }
        for (auto& finished : board.finished) finished.request_stop();
        for (auto& abandoned : board.abandoned) abandoned.request_stop();
        board.changed.notify_all();
    });
    const std::size_t poolSize = std::max<std::size_t>(1, std::min(options.poolSize, calls.size()));
    for (std::size_t i = 0; i < poolSize; ++i) addWorker();

    for (std::size_t index = 0; index < calls.size(); ++index) {
        Clock::Instant started{};
        {
            std::unique_lock lock(board.mutex);
            board.changed.wait(lock, [&] { return board.stopping || board.startedAt[index].has_value(); });
            if (board.stopping) break;
            started = *board.startedAt[index];
        }
        clock.sleepUntil(started + options.limit, board.finished[index].get_token());
        std::string result;
        bool givenUp = false;
        bool replaceWorker = false;
        {
            std::lock_guard lock(board.mutex);
            if (board.stopping) break;
            if (board.results[index]) {
                result = std::move(*board.results[index]);
            } else {
                board.givenUp[index] = givenUp = true;
                replaceWorker = board.nextToStart < calls.size();
                result = timedOutResult(options.limit);
            }
        }
        // A tool that waits on another program ends that wait; its late result is dropped.
        if (givenUp) board.abandoned[index].request_stop();
        if (replaceWorker) addWorker();
        report(index, std::move(result));
        {
            std::lock_guard lock(board.mutex);
            board.reported = index + 1;
        }
        board.changed.notify_all();
    }

    // A given-up call keeps its worker until the tool returns. Waiting for it is idle time,
    // like a sleep, so it waits on the clock.
    for (std::size_t index = 0; index < calls.size(); ++index) {
        {
            std::lock_guard lock(board.mutex);
            if (!board.givenUp[index]) continue;
        }
        clock.sleepUntil(clock.now() + givenUpWait, board.finished[index].get_token());
        {
            std::lock_guard lock(board.mutex);
            board.collected[index] = true;
        }
        board.changed.notify_all();
    }
}

}  // namespace tavlen
