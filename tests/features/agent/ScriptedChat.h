/*
 * A fake chat client for tests. `script` queues replies, and the client made by `client` records
 * each request under the mutex, takes the next queued step and runs it. Steps are used in the
 * order they were scripted, one per request, so each must be queued before the request that uses
 * it. `waitForRequests` lets a test block until enough requests have arrived.
 */
#pragma once

#include "clients/openai/AgentError.h"
#include "clients/openai/OpenAIClient.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen::testing {

// A chat client whose answers the test scripts, one per request, and which keeps every
// request it was given. A step may block until the request is cancelled.
class ScriptedChat {
public:
    struct Request {
        std::vector<AgentMessage> messages;
        std::vector<std::string> toolNames;
        std::string apiKey;
        std::string model;
        std::string baseURL;
    };
    using Step = std::function<AgentResponse(const std::stop_token&)>;

    static Step reply(AgentResponse response) {
        return [response](const std::stop_token&) { return response; };
    }
    static Step text(std::string content) { return reply(AgentResponse{std::move(content), std::nullopt, "assistant"}); }
    static Step calls(std::vector<ToolCall> toolCalls) {
        return reply(AgentResponse{std::nullopt, std::move(toolCalls), "assistant"});
    }
    static Step fails(std::string message) {
        return [message](const std::stop_token&) -> AgentResponse { throw AgentError(message); };
    }
    // Blocks until the request is cancelled, as the live client does on a stop.
    static Step hangs() {
        // The wait's predicate is always false, so the call returns only once `stop` is requested,
        // and the step then throws instead of returning a response.
        return [](const std::stop_token& stop) -> AgentResponse {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            woken.wait(lock, stop, [] { return false; });
            throw std::runtime_error("cancelled");
        };
    }

    void script(Step step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Waits, with a bound, until `count` requests have come.
    bool waitForRequests(std::size_t count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return requests_.size() >= count; });
    }

    // The returned client captures `this`, so this object must outlive it.
    OpenAIClient client() {
        OpenAIClient client = OpenAIClient::testValue();
        client.processAgentQuery = [this](const std::vector<AgentMessage>& messages, const std::vector<ChatTool>& tools,
                                          const std::string& apiKey, const std::string& model,
                                          const std::string& baseURL, std::stop_token stop) {
            Step step;
            {
                std::lock_guard lock(mutex_);
                // Tools are kept by name only, which is enough to check which tools were offered.
                Request request{messages, {}, apiKey, model, baseURL};
                for (const auto& tool : tools) request.toolNames.push_back(tool.function.name);
                requests_.push_back(std::move(request));
                if (!steps_.empty()) {
                    step = std::move(steps_.front());
                    steps_.pop_front();
                }
            }
            // Notifies after the lock is released so `waitForRequests` sees the new request.
            changed_.notify_all();
            // The request is still recorded even when no step was queued for it.
            if (!step) throw AgentError("the test scripted no reply");
            // Runs outside the lock, so a hanging step does not block `script` or `requests`.
            return step(stop);
        };
        return client;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Step> steps_;
    std::vector<Request> requests_;
};

}  // namespace tavlen::testing
