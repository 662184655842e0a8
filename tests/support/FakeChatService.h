#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavlen::testing {

// A stand-in for an OpenAI-compatible chat service on the loopback, on a free port. It
// records every request and answers each from a script, in order.
class FakeChatService {
public:
    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers;  // names as sent
        std::string body;

        // The values sent under `name` (any case), in order.
        std::vector<std::string> header(const std::string& name) const;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool hangs = false;  // accept the request and never answer
        // Announce a body of a billion bytes and send one byte per interval (for at most
        // 30 seconds), so that the connection is never idle and the answer never done.
        std::chrono::milliseconds trickleInterval{0};

        static Reply json(int status, std::string body) { return {status, std::move(body)}; }
        static Reply hang() { return {0, {}, {}, true}; }
        static Reply trickle(std::chrono::milliseconds interval) { return {200, {}, "application/json", false, interval}; }
    };

    FakeChatService();
    // Lets requests left hanging go, then stops.
    ~FakeChatService();
    FakeChatService(const FakeChatService&) = delete;
    FakeChatService& operator=(const FakeChatService&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/v1") const;

    // Adds replies to the script. A request beyond the script gets status 418.
    void answer(Reply reply);
    // Like the real service: answer 400 with an error object when an assistant message
    // with tool calls is not followed by one tool message per call, or a tool message
    // answers no call of the assistant message before it. Off by default.
    void requireToolAnswers(bool on);

    std::vector<Request> requests() const;
    // Waits until `count` requests have come; false after `bound`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;

    // Why the real service would refuse `body`'s messages; none when it would not.
    static std::optional<std::string> toolAnswerFault(const std::string& body);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavlen::testing
