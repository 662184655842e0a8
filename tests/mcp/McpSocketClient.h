#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlen::testing {

// A raw connection to a socket server in this process.
class McpSocketClient {
public:
    // Connects to `path`, trying again while the server is still starting.
    explicit McpSocketClient(const std::string& path);
    ~McpSocketClient();
    McpSocketClient(const McpSocketClient&) = delete;
    McpSocketClient& operator=(const McpSocketClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void send(std::string_view bytes);
    void shutdownWrite();
    // The next line, or none when the server closed the connection first.
    std::optional<std::string> readLine();

private:
    int fd_ = -1;
    std::string pending_;
};

// Waits until a server listens at `path`.
bool waitForListener(const std::string& path);

}  // namespace tavlen::testing
