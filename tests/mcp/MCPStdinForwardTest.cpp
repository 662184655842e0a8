// The forwarder's copying of standard input belongs to the call that forwards: when the
// application ends the connection, the call ends it too, with the input still open.
#include "McpChild.h"
#include "McpHome.h"
#include "McpSocketClient.h"
#include "McpStall.h"
#include "base/ChildProcess.h"
#include "mcp/transport/MCPSocketAddress.h"
#include "mcp/transport/MCPSocketClient.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace tavlen::testing {
namespace {

std::size_t entriesOf(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Run by the test below in a process of its own, with standard input a pipe that stays open.
TEST(MCPStdinForwardChild, DISABLED_ForwardsUntilTheApplicationEndsTheConnection) {
    const char* socketPath = std::getenv("TAVLEN_TEST_SOCKET");
    ASSERT_TRUE(socketPath);
    const auto threads = entriesOf("/proc/self/task");
    const auto descriptors = entriesOf("/proc/self/fd");
    ASSERT_EQ(mcpTrySocketClient(socketPath), 0);
    // Nothing of the connection outlives the call: no thread still reading the input, no socket.
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
}

bool readable(int fd) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, stallMilliseconds) == 1;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    while (readable(fd)) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

TEST(MCPStdinForward, TheCallEndsItsForwardingWhenTheApplicationEndsTheConnection) {
    TempDir folder;
    const auto socketPath = (folder / "app.sock").string();
    const auto address = MCPSocketAddress::make(socketPath);
    ASSERT_TRUE(address);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::bind(listener, address->get(), address->length()), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    ProcessOptions options;
    options.executable = std::filesystem::read_symlink("/proc/self/exe");
    options.arguments = {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=MCPStdinForwardChild.DISABLED_ForwardsUntilTheApplicationEndsTheConnection"};
    options.environment = {{"TAVLEN_TEST_SOCKET", socketPath}};
    options.discardStandardError = true;
    const auto child = ChildProcess::start(options);

    ASSERT_TRUE(readable(listener)) << "the forwarder did not connect";
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    ASSERT_GE(connection, 0);
    // The input reaches the application and its answer the output.
    ASSERT_EQ(::write(child->stdinFd(), "ping\n", 5), 5);
    std::string received;
    char buffer[16];
    while (received.size() < 5 && readable(connection)) {
        const auto count = ::read(connection, buffer, sizeof buffer);
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(received, "ping\n");
    ASSERT_EQ(::write(connection, "pong\n", 5), 5);
    // The application ends the connection; the forwarder's input stays open.
    ::close(connection);

    const auto output = readAll(child->stdoutFd());
    const auto exit = child->waitFor(std::chrono::milliseconds(stallMilliseconds));
    ASSERT_TRUE(exit) << "the forwarder did not end with its input open";
    EXPECT_EQ(exit->exitCode, 0) << output;
    EXPECT_NE(output.find("pong\n"), std::string::npos) << output;
}

// The same for `tavlen --mcp` itself: when the application stops, the forwarder ends, its
// input still open.
TEST(MCPStdinForward, TheForwarderEndsWhenTheApplicationStopsWithItsInputOpen) {
    McpHome home;
    ::testing::internal::CaptureStderr();
    auto server = std::make_unique<MCPSocketServerThread>(mcpSocketPath());
    server->start();
    ASSERT_TRUE(waitForListener(server->socketPath()));
    McpChild forwarder;
    EXPECT_EQ(forwarder.request({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "ping"}})["id"], 1);
    server.reset();
    ::testing::internal::GetCapturedStderr();
    // Its output ends only when the process does.
    EXPECT_EQ(forwarder.readLine(), std::nullopt);
    forwarder.finish();
    ASSERT_TRUE(forwarder.exit());
    EXPECT_EQ(forwarder.exit()->exitCode, 0);
}

}  // namespace
}  // namespace tavlen::testing
