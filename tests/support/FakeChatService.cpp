#include "support/FakeChatService.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace tavlen::testing {

// Kept behind a unique_ptr, so its address stays fixed for the handlers and the server thread,
// which capture a raw pointer to it.
struct FakeChatService::State {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Mutable, so the const `requests` and `waitForRequests` can lock it and wait on it.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Reply> script;
    std::vector<Request> requests;
    bool requireToolAnswers = false;
    // Set once, by the destructor. It ends every hanging or trickling answer.
    bool released = false;

    void handle(const httplib::Request& request, httplib::Response& response) {
        Request recorded{request.method, request.path, {}, request.body};
        for (const auto& [name, value] : request.headers) {
            // The server's own notes on the connection, not sent by the client.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            recorded.headers.emplace(name, value);
        }
        std::unique_lock lock(mutex);
        requests.push_back(std::move(recorded));
        // Wakes `waitForRequests` for each request recorded.
        changed.notify_all();
        // The check comes before the script, so a refused request uses up no scripted reply.
        if (requireToolAnswers) {
            if (const auto fault = toolAnswerFault(request.body)) {
                const nlohmann::json error = {{"error",
                                               {{"message", *fault},
                                                {"type", "invalid_request_error"},
                                                {"param", "messages"},
                                                {"code", nullptr}}}};
                response.status = 400;
                response.set_content(error.dump(), "application/json");
                return;
            }
        }
        // A request beyond the script is answered with 418 and an error object.
        if (script.empty()) {
            response.status = 418;
            response.set_content(R"({"error":{"message":"the test scripted no reply"}})", "application/json");
            return;
        }
        // Copied before it is popped, so the reply outlives its place in the script.
        const Reply reply = script.front();
        script.pop_front();
        if (reply.hangs) {
            // The wait gives up the mutex, so other requests are handled while this one hangs.
            // Once released, it gets 503.
            changed.wait(lock, [&] { return released; });
            response.status = 503;
            return;
        }
        if (reply.trickleInterval.count() > 0) {
            trickle(reply, response);
            return;
        }
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType);
    }

    // Announces a billion-byte body and sends one "{" per interval for at most 30 seconds. For
    // example, a 100 ms interval gives 30 s / 100 ms = 300 bytes.
    void trickle(const Reply& reply, httplib::Response& response) {
        constexpr std::size_t announced = 1'000'000'000;
        const auto bytes = static_cast<std::size_t>(std::chrono::seconds(30) / reply.trickleInterval);
        response.status = reply.status;
        response.set_content_provider(
            announced, reply.contentType,
            [this, interval = reply.trickleInterval, bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex);
                // Stops when all bytes are sent or when released during the wait; otherwise the
                // interval has passed without a release.
                if (offset >= bytes || changed.wait_for(lock, interval, [&] { return released; })) return false;
                // The mutex is released before writing, so a slow socket holds up no other
                // handler.
                lock.unlock();
                return sink.write("{", 1);
            });
    }
};

// Collects the values whose header name equals `name` apart from case, keeping their order.
std::vector<std::string> FakeChatService::Request::header(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        // httplib's `ci` is a case-insensitive less-than. If either order holds, the names differ
        // and the header is skipped.
        if (httplib::detail::ci()(key, name) || httplib::detail::ci()(name, key)) continue;
        values.push_back(value);
    }
    return values;
}

FakeChatService::FakeChatService() : state_(std::make_unique<State>()) {
    // A client that gave up has closed its end; answering it must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    auto handler = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    // ".*" matches every path, so one handler records all requests.
    state_->server.Get(".*", handler);
    state_->server.Post(".*", handler);
    state_->server.Put(".*", handler);
    state_->server.Delete(".*", handler);
    state_->port = state_->server.bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("the fake chat service found no free port");
    // Binding happens first, so the port is known before the loop starts on its thread.
    state_->thread = std::thread([state = state_.get()] { state->server.listen_after_bind(); });
    // A stop before the loop runs would be missed and leave the thread running for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls once a millisecond for up to ten seconds until the loop reports that it runs.
    while (!state_->server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!state_->server.is_running()) {
        state_->thread.join();  // the loop has failed and returned
        throw std::runtime_error("the fake chat service did not start");
    }
}

// Releases parked handlers first, so they return before the server is stopped and its thread
// joined.
FakeChatService::~FakeChatService() {
    {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
    }
    state_->changed.notify_all();
    state_->server.stop();
    state_->thread.join();
}

int FakeChatService::port() const { return state_->port; }

std::string FakeChatService::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

void FakeChatService::answer(Reply reply) {
    std::lock_guard lock(state_->mutex);
    state_->script.push_back(std::move(reply));
}

void FakeChatService::requireToolAnswers(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->requireToolAnswers = on;
}

// Returns a copy taken under the lock, so the caller's list stays valid as more requests arrive.
std::vector<FakeChatService::Request> FakeChatService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

// True once the count is reached; false if `bound` passes first.
bool FakeChatService::waitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, bound, [&] { return state_->requests.size() >= count; });
}

// Walks the messages, tracking the open call ids of the last assistant message with tool calls.
// For example, an assistant with calls a and b, then tool a, then a user message, gives a fault at
// messages[2].
std::optional<std::string> FakeChatService::toolAnswerFault(const std::string& body) {
    // Parsed without exceptions. Text that is not a JSON object holding a "messages" array yields
    // no fault.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("messages") || !json["messages"].is_array()) return std::nullopt;
    const auto& messages = json["messages"];
    // A missing or non-string field reads as an empty string, so a call without an id opens the id
    // "".
    auto text = [](const nlohmann::json& object, const char* key) {
        return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                     : std::string();
    };
    auto role = [&](std::size_t i) { return text(messages[i], "role"); };
    std::set<std::string> open;  // calls of the last assistant message not answered yet
    bool answering = false;      // the messages since that assistant message are all tool messages
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (role(i) == "tool") {
            const auto id = text(messages[i], "tool_call_id");
            // The check fails for a tool message that follows anything but an assistant with calls
            // and tool messages, and for an id that is unknown or already answered, since `erase`
            // then returns 0.
            if (!answering || open.erase(id) == 0) {
                return "messages[" + std::to_string(i) +
                       "]: a tool message must answer a tool call of the "
                       "assistant message before it";
            }
            continue;
        }
        if (!open.empty()) {
            return "messages[" + std::to_string(i) +
                   "]: an assistant message with tool calls must be followed by "
                   "tool messages answering each tool call";
        }
        // Any message other than a tool message ends the answering run; only an assistant with a
        // tool_calls array starts a new one.
        answering = false;
        if (role(i) == "assistant" && messages[i].contains("tool_calls") && messages[i]["tool_calls"].is_array()) {
            for (const auto& call : messages[i]["tool_calls"]) open.insert(text(call, "id"));
            answering = true;
        }
    }
    // Calls still open at the end of the list are also a fault.
    if (!open.empty())
        return "an assistant message with tool calls must be followed by tool messages answering each tool call";
    return std::nullopt;
}

}  // namespace tavlen::testing
