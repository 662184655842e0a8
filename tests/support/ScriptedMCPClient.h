#pragma once

#include "clients/mcp/MCPClient.h"

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavlen::testing {

// An MCP client for feature tests: each operation answers from its own queue of scripted
// answers (an answer or an error, each used once, in order) and falls back to the test
// value's answer when its queue is empty. Like the live client, a connect that succeeds
// makes it connected and a disconnect undoes that. Remembers every call.
class ScriptedMCPClient {
public:
    MCPClient client() const;

    void answerConnect(MCPServerCapabilities capabilities);
    void failConnect(std::exception_ptr error);
    void answerSendMessage(std::string text);
    void failSendMessage(std::exception_ptr error);
    void answerListTools(std::vector<MCPToolDefinition> tools);
    void answerListTools(const std::vector<std::string>& names);  // tools that have a name only
    void failListTools(std::exception_ptr error);
    void setConnected(bool connected);
    // The server ends by itself: the client still counts as connected, but serves no one.
    void serverExits();

    struct Connect {
        std::string command;
        std::vector<std::string> arguments;
        bool operator==(const Connect&) const = default;
    };
    std::vector<Connect> connects() const;
    std::vector<std::vector<MCPMessage>> sentMessages() const;
    int listToolsCalls() const;
    int disconnects() const;

private:
    template <class T>
    using Queue = std::deque<std::variant<T, std::exception_ptr>>;

    struct Data {
        mutable std::mutex mutex;
        bool connected = false;
        bool exited = false;
        Queue<MCPServerCapabilities> connectAnswers;
        Queue<std::string> messageAnswers;
        Queue<std::vector<MCPToolDefinition>> toolAnswers;
        std::vector<Connect> connects;
        std::vector<std::vector<MCPMessage>> sentMessages;
        int listToolsCalls = 0;
        int disconnects = 0;
    };

    std::shared_ptr<Data> data_ = std::make_shared<Data>();
};

}  // namespace tavlen::testing
