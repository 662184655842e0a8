#include "McpHome.h"
#include "mcp/transport/MCPSocketClientHandler.h"
#include "mcp/transport/MCPSocketConnections.h"
#include "mcp/transport/MCPSocketRefusal.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavlen::testing {
namespace {

std::pair<int, int> connectedPair() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    return {ends[0], ends[1]};
}

// True when bytes sent at one end arrive at the other: nobody shut the pair down.
bool stillCarries(const std::pair<int, int>& pair) {
    const char sent = 'x';
    char received = 0;
    return ::send(pair.first, &sent, 1, MSG_NOSIGNAL) == 1 && ::recv(pair.second, &received, 1, 0) == 1 &&
           received == sent;
}

// Peers hang up while the connections are closed, so handlers close their descriptors
// at the same moment as closeAll shuts the open ones down, and another thread takes new
// descriptors meanwhile, which get the numbers just given back. Every handler must be
// joined, and no new descriptor shut down.
TEST(MCPSocketConnections, ClosingAllWhilePeersHangUpJoinsEveryHandlerAndTouchesNoOtherDescriptor) {
    McpHome home;
    constexpr int rounds = 40;
    constexpr std::size_t perRound = 8;
    for (int round = 0; round < rounds; ++round) {
        ::testing::internal::CaptureStderr();  // each handler warns of the missing vault
        std::atomic<std::size_t> served = 0;
        std::vector<int> peers;
        std::vector<std::pair<int, int>> newcomers;
        {
            MCPSocketConnections connections(
                [&served](int fd, std::stop_token stop) {
                    mcpHandleSocketClient(fd, stop);
                    ++served;
                },
                perRound);
            for (std::size_t index = 0; index < perRound; ++index) {
                const auto [ours, theirs] = connectedPair();
                ASSERT_TRUE(connections.admit(ours));
                peers.push_back(theirs);
            }
            std::thread hangingUp([&] {
                for (std::size_t index = 0; index < perRound; index += 2) {
                    ::close(std::exchange(peers[index], -1));
                    newcomers.push_back(connectedPair());
                }
            });
            connections.closeAll();
            hangingUp.join();
            EXPECT_EQ(served.load(), perRound);
            EXPECT_EQ(connections.openCount(), 0u);
        }
        ::testing::internal::GetCapturedStderr();
        for (const auto& pair : newcomers) {
            EXPECT_TRUE(stillCarries(pair)) << "round " << round;
            ::close(pair.first);
            ::close(pair.second);
        }
        for (const int fd : peers) {
            if (fd >= 0) ::close(fd);
        }
    }
}

TEST(MCPSocketConnections, OneOverTheLimitIsClosedAtOnce) {
    McpHome home;
    ::testing::internal::CaptureStderr();
    std::vector<int> peers;
    {
        MCPSocketConnections connections(mcpHandleSocketClient, 2);
        for (int index = 0; index < 3; ++index) {
            const auto [ours, theirs] = connectedPair();
            EXPECT_EQ(connections.admit(ours), index < 2);
            peers.push_back(theirs);
        }
        EXPECT_EQ(connections.openCount(), 2u);
        // Told why, then closed, not left waiting.
        std::string said;
        char buffer[256];
        for (ssize_t count = 0; (count = ::recv(peers[2], buffer, sizeof buffer, 0)) > 0;) {
            said.append(buffer, static_cast<std::size_t>(count));
        }
        EXPECT_EQ(said, MCPSocketRefusal::line("2 connections are open, the most served at a time"));
    }
    const auto notices = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(notices.find("MCP socket: closed a connection of process " + std::to_string(::getpid()) +
                           " at once: 2 connections are open, the most served at a time\n"),
              std::string::npos)
        << notices;
    for (const int fd : peers) ::close(fd);
}

}  // namespace
}  // namespace tavlen::testing
