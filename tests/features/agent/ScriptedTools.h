#pragma once

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "protocol/ToolError.h"
#include "tools/ToolRegistry.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen::testing {

// A tool registry whose tools the test writes: each name answers with a function of its
// argument text. It counts the runs that began and lets a test hold runs at a gate.
class ScriptedTools {
public:
    using Tool = std::function<std::string(const std::string& arguments)>;
    // A tool that is told when its call is given up, as one running a program is.
    using StoppableTool = std::function<std::string(const std::string& arguments, std::stop_token stop)>;

    void add(const std::string& name, Tool tool) {
        addStoppable(name, [tool = std::move(tool)](const std::string& arguments, std::stop_token) {
            return tool(arguments);
        });
    }
    void addStoppable(const std::string& name, StoppableTool tool) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
        tools_[name] = std::move(tool);
    }

    // A tool that waits, on the test's clock, until its call is stopped, and counts the stops.
    StoppableTool waitingForStop() {
        return [this](const std::string&, std::stop_token stop) {
            if (!dependency<ClockKey>()->sleep(std::chrono::hours(24), stop)) {
                std::lock_guard lock(mutex_);
                ++stopped_;
            }
            return std::string("stopped");
        };
    }
    int stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // A tool that waits at the gate until the test opens it (bounded), then answers `result`.
    Tool gated(std::string result) {
        return [this, result](const std::string&) {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; }))
                throw std::runtime_error("the gate stayed shut");
            return result;
        };
    }
    void openGate() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    // Waits, with a bound, until `count` runs have begun.
    bool waitForStarts(int count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_ >= count; });
    }

    ToolRegistry registry() {
        ToolRegistry registry;
        registry.availableTools = [this] {
            std::lock_guard lock(mutex_);
            std::vector<ToolDefinition> definitions;
            for (const auto& name : names_) definitions.push_back({name, "test tool " + name, {"object"}});
            return definitions;
        };
        registry.execute = [this](const std::string& name, const std::string& arguments, std::stop_token stop) {
            StoppableTool tool;
            {
                std::lock_guard lock(mutex_);
                ++started_;
                if (auto found = tools_.find(name); found != tools_.end()) tool = found->second;
            }
            changed_.notify_all();
            if (!tool) throw ToolError::toolNotFound(name);
            return tool(arguments, std::move(stop));
        };
        return registry;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> names_;
    std::map<std::string, StoppableTool> tools_;
    bool open_ = false;
    int started_ = 0;
    int stopped_ = 0;
};

}  // namespace tavlen::testing
