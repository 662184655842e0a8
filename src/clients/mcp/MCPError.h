#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavlen {

// The failures of the MCP client itself. Launch and write failures of the child process
// come as std::system_error instead. what() is the text a caller shows.
class MCPError : public std::runtime_error {
public:
    enum class Kind {
        serverError,      // the server answered with an error object; text() is its message
        notConnected,     // no server process, or it was disconnected while the call waited
        invalidResponse,  // an answer with neither a result nor an error
        encodingError,    // a message text that is not UTF-8
        timedOut,         // no answer within the call's time limit
        connectionEnded,  // the server exited, its output ended or broke its framing; text() says how
        cancelled,        // the caller stopped the call
    };

    static MCPError serverError(std::string message);
    static MCPError notConnected();
    static MCPError invalidResponse();
    static MCPError encodingError();
    static MCPError timedOut(std::string_view method, std::chrono::milliseconds limit);
    static MCPError connectionEnded(std::string reason);
    static MCPError cancelled();

    Kind kind() const { return kind_; }
    // The server's message, or the detail of the failure; empty for the fixed ones.
    const std::string& text() const { return text_; }

    bool operator==(const MCPError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

private:
    MCPError(Kind kind, std::string text, const std::string& description);

    Kind kind_;
    std::string text_;
};

}  // namespace tavlen
