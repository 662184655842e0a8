#pragma once

#include "base/Clock.h"
#include "clients/openai/ToolCall.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// Runs the tool calls of one model reply side by side and reports their results in the
// calls' order.
//
// Concurrency: `run` blocks its caller. At most `poolSize` calls run at once, each on a
// worker thread that `run` starts and joins before it returns; a call starts only after
// every call before it has started. A call that is still running `limit` after it began
// (on `clock`) is reported with the limit's error text, asked to stop, and its worker is
// given up: the result it brings later is dropped, and a new worker takes its place so
// that the calls behind it still start. A stop request starts no further call, asks the
// running ones to stop and makes `run` report nothing more; `run` returns once the calls
// that had begun have come back: a tool that waits on another program comes back at
// once, the others when their work is done. The workers see the caller's dependencies
// and tell `clock` while they work.
class ToolCallRunner {
public:
    // The result text of a call; throws what the tool throws. `stop` is requested when
    // the call is given up or the run stopped.
    using Execute = std::function<std::string(const ToolCall& call, std::stop_token stop)>;
    // Receives the index of a call and its result text, on the caller's thread.
    using Report = std::function<void(std::size_t index, std::string result)>;

    struct Options {
        std::size_t poolSize = 4;
        Clock::Duration limit = std::chrono::seconds(120);
    };

    // Failures become "エラー: " followed by the failure's description.
    static void run(const std::vector<ToolCall>& calls, const Execute& execute, const Report& report, Clock& clock,
                    Options options, std::stop_token stop);

    // The result of a call that ran out of time.
    static std::string timedOutResult(Clock::Duration limit);
};

}  // namespace tavlen
