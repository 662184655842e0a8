// The socket server inside this test process stands in for the running application;
// `tavlen --mcp` processes forward to it.
#include "McpChild.h"
#include "McpHome.h"
#include "McpRpc.h"
#include "McpSocketClient.h"
#include "McpStall.h"
#include "base/ChildProcess.h"
#include "base/FileUpdateLock.h"
#include "mcp/transport/MCPSocketConnections.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServer.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "support/PipeTaken.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace tavlen::testing {
namespace {

using nlohmann::json;

const char* const warning = "MCP: warning - no Obsidian vault path found. Obsidian tools will be unavailable.\n";

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A socket file with nobody listening, as a crashed application leaves it.
void leaveStaleSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(MCPSocket, ForwarderPassesEverythingThroughTheApplication) {
    McpHome home;
    // An existing folder with wider rights is narrowed to its owner.
    std::filesystem::create_directories(home.socketFile().parent_path());
    ::chmod(home.socketFile().parent_path().c_str(), 0755);
    const auto path = mcpSocketPath();
    EXPECT_EQ(path, home.socketFile().string());
    EXPECT_EQ(modeOf(home.socketFile().parent_path()), 0700u);
    // A leftover file is removed when the server starts.
    McpHome::writeFile(home.socketFile(), "left over");

    MCPSocketServerThread server(path);
    server.start();
    ASSERT_TRUE(waitForListener(path));
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // The forwarder's own --vault-path has no effect: this process's command line counts.
    McpChild forwarder({"--vault-path", home.vault().string()});
    const auto tools = forwarder.request(rpc(1, "tools/list"));
    EXPECT_EQ(tools["result"]["tools"].size(), 6u);
    EXPECT_TRUE(forwarder.call("add_task", {{"title", "Through the socket"}})
                    .starts_with("タスクを追加しました: Through the socket"));
    EXPECT_EQ(home.readTasks().at(0).title, "Through the socket");
    // Lines written just before the end of input are all answered before the forwarder ends.
    forwarder.write(rpc(2, "ping").dump() + "\n" + rpc(3, "ping").dump() + "\n" + rpc(4, "ping").dump());
    const auto rest = forwarder.finish();
    EXPECT_EQ(rest, R"({"jsonrpc":"2.0","id":2,"result":{}})"
                    "\n"
                    R"({"jsonrpc":"2.0","id":3,"result":{}})"
                    "\n");
    ASSERT_TRUE(forwarder.exit());
    EXPECT_EQ(*forwarder.exit(), (ProcessExit{0, 0}));
    // The forwarder neither configured nor served anything itself, and says that its vault
    // argument went unused.
    EXPECT_EQ(forwarder.standardError(),
              "MCP: forwarding to the running tavlen, which serves with its own vault setting: --vault-path has no "
              "effect here\n");
}

TEST(MCPSocket, AForwarderWithEmptyInputEndsAtOnce) {
    McpHome home;
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    ASSERT_TRUE(waitForListener(server.socketPath()));
    McpChild forwarder;
    EXPECT_EQ(forwarder.finish(), "");
    ASSERT_TRUE(forwarder.exit());
    EXPECT_EQ(forwarder.exit()->exitCode, 0);
    EXPECT_EQ(forwarder.standardError(), "");
}

TEST(MCPSocket, WithoutAListenerTheForwarderServesByItself) {
    McpHome home;
    for (const bool staleFile : {false, true}) {
        if (staleFile) leaveStaleSocket(mcpSocketPath());
        McpChild server;
        EXPECT_EQ(server.request(rpc(1, "ping")), json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
        server.finish();
        EXPECT_EQ(server.standardError(), warning);
        EXPECT_EQ(server.exit()->exitCode, 0);
    }
}

TEST(MCPSocket, ConnectionsAreServedInParallelEachWithItsOwnServer) {
    McpHome home;
    // Captured before the server starts: its first line comes from its own thread.
    ::testing::internal::CaptureStderr();
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    McpSocketClient first(server.socketPath());
    McpSocketClient second(server.socketPath());
    ASSERT_TRUE(first.connected() && second.connected());
    // The first holds an unfinished line; the second is answered meanwhile.
    first.send(R"({"jsonrpc":"2.0","id":1,)");
    second.send(rpc(2, "ping").dump() + "\n");
    EXPECT_EQ(second.readLine(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    first.send("\"method\":\"ping\"}\n" + rpc(3, "ping").dump());
    EXPECT_EQ(first.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    // At the end of input the unfinished last line is dropped and the connection closed.
    first.shutdownWrite();
    EXPECT_EQ(first.readLine(), std::nullopt);
    second.shutdownWrite();
    EXPECT_EQ(second.readLine(), std::nullopt);
    server.stop();
    const auto notices = ::testing::internal::GetCapturedStderr();
    // Configured once per connection.
    std::size_t count = 0;
    for (auto at = notices.find(warning); at != std::string::npos; at = notices.find(warning, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << notices;
    EXPECT_NE(notices.find("MCP socket server listening on " + server.socketPath() + "\n"), std::string::npos);
}

TEST(MCPSocket, AConnectionOverTheLimitIsClosedAtOnceWithALine) {
    McpHome home;
    ::testing::internal::CaptureStderr();
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    const auto ping = [](int id) { return rpc(id, "ping").dump() + "\n"; };
    const auto pong = [](int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{}})"; };
    // Every one answered: each is being served when the next one comes.
    std::vector<std::unique_ptr<McpSocketClient>> served;
    for (int id = 0; id < static_cast<int>(MCPSocketConnections::defaultLimit); ++id) {
        served.push_back(std::make_unique<McpSocketClient>(server.socketPath()));
        served.back()->send(ping(id));
        ASSERT_EQ(served.back()->readLine(), pong(id));
    }
    McpSocketClient extra(server.socketPath());
    ASSERT_TRUE(extra.connected());
    // It is told why, as a JSON-RPC error that answers no request.
    EXPECT_EQ(extra.readLine(), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":)"
                                R"("16 connections are open, the most served at a time"}})");
    EXPECT_EQ(extra.readLine(), std::nullopt);
    // A connection that is over makes room at once.
    served.front()->shutdownWrite();
    ASSERT_EQ(served.front()->readLine(), std::nullopt);
    McpSocketClient next(server.socketPath());
    next.send(ping(100));
    EXPECT_EQ(next.readLine(), pong(100));
    server.stop();
    const auto notices = ::testing::internal::GetCapturedStderr();
    const auto refusal = "MCP socket: closed a connection of process " + std::to_string(::getpid()) +
                         " at once: 16 connections are open, the most served at a time\n";
    std::size_t count = 0;
    for (auto at = notices.find(refusal); at != std::string::npos; at = notices.find(refusal, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << notices;
}

// A client that starts `tavlen --mcp` while the application serves as many as it can sees
// that server end at once with the reason, whatever it sends or keeps open.
TEST(MCPSocket, AForwarderOverTheLimitEndsAtOnceSayingWhy) {
    McpHome home;
    ::testing::internal::CaptureStderr();
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    std::vector<std::unique_ptr<McpSocketClient>> served;
    for (int id = 0; id < static_cast<int>(MCPSocketConnections::defaultLimit); ++id) {
        served.push_back(std::make_unique<McpSocketClient>(server.socketPath()));
        served.back()->send(rpc(id, "ping").dump() + "\n");
        ASSERT_EQ(served.back()->readLine(), R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{}})");
    }
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> arguments;
    } clients[] = {
        {"sends nothing", "", {}},
        {"asks", rpc(1, "initialize").dump() + "\n" + rpc(2, "tools/list").dump() + "\n", {}},
        {"leaves a line unfinished", R"({"jsonrpc":"2.0","id":1,)", {}},
        {"names a vault", "", {"--vault-path", home.vault().string()}},
    };
    for (const auto& client : clients) {
        McpChild forwarder(client.arguments);
        forwarder.write(client.input);
        // Its output ends, with its input still open: the process has ended.
        EXPECT_EQ(forwarder.readLine(), std::nullopt) << client.what;
        EXPECT_EQ(forwarder.finish(), "") << client.what;
        ASSERT_TRUE(forwarder.exit()) << client.what;
        EXPECT_EQ(forwarder.exit()->exitCode, 1) << client.what;
        EXPECT_TRUE(forwarder.standardError().ends_with(
            "MCP: the running tavlen refused this connection: 16 connections are open, the most served at a time\n"))
            << client.what << ": " << forwarder.standardError();
    }
    // One that finds room again is served as before.
    served.front()->shutdownWrite();
    ASSERT_EQ(served.front()->readLine(), std::nullopt);
    McpChild forwarder;
    EXPECT_EQ(forwarder.request(rpc(7, "ping")), json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
    forwarder.finish();
    EXPECT_EQ(forwarder.exit()->exitCode, 0);
    EXPECT_EQ(forwarder.standardError(), "");
    server.stop();
    ::testing::internal::GetCapturedStderr();
}

TEST(MCPSocket, StoppingClosesTheOpenConnectionsAndReturns) {
    McpHome home;
    std::filesystem::create_directories(home.vault());
    McpHome::writeFile(home.preferencesFile(), json{{"obsidian_vault_path", home.vault().string()}}.dump());
    ::testing::internal::CaptureStderr();
    auto server = std::make_unique<MCPSocketServerThread>(mcpSocketPath());
    server->start();
    McpSocketClient idle(server->socketPath());
    McpSocketClient halfWay(server->socketPath());
    McpSocketClient notReading(server->socketPath());
    for (auto* client : {&idle, &halfWay, &notReading}) {
        client->send(rpc(1, "ping").dump() + "\n");
        ASSERT_EQ(client->readLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    }
    // One handler waits for the rest of a line, one (sooner or later) for its peer to take
    // answers it never reads; far more than the socket holds, so the notes asked for behind
    // them have not been started when the stop comes.
    halfWay.send(R"({"jsonrpc":"2.0","id":2,)");
    constexpr int unread = 1000;
    std::string requests;
    for (int id = 0; id < unread; ++id) requests += rpc(id, "tools/list").dump() + "\n";
    for (int id = unread; id < unread + 3; ++id) {
        const json note = {{"folder_path", ""}, {"file_name", "queued " + std::to_string(id)}};
        requests += rpc(id, "tools/call", {{"name", "create_obsidian_note"}, {"arguments", note}}).dump() + "\n";
    }
    notReading.send(requests);

    auto stopping = std::async(std::launch::async, [&server] { server.reset(); });
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the server did not stop while connections were open";
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(idle.readLine(), std::nullopt);
    EXPECT_EQ(halfWay.readLine(), std::nullopt);
    int answered = 0;
    while (notReading.readLine()) ++answered;
    EXPECT_LT(answered, unread);
    // The handler read them after the stop, and started none: they would be answered to no one.
    EXPECT_TRUE(std::filesystem::is_empty(home.vault())) << "requests queued before the stop were carried out";
}

ino_t socketInode(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) ? info.st_ino : 0;
}

// A server that stops takes its socket file with it, but leaves the one that another server
// has put in its place since, through which that one goes on serving.
TEST(MCPSocket, StoppingRemovesTheServersOwnSocketFileOnly) {
    McpHome home;
    const auto path = mcpSocketPath();
    ::testing::internal::CaptureStderr();
    auto first = std::make_unique<MCPSocketServerThread>(path);
    first->start();
    ASSERT_TRUE(waitForListener(path));
    ASSERT_NE(socketInode(path), 0u);
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(home.socketFile()));

    first = std::make_unique<MCPSocketServerThread>(path);
    first->start();
    ASSERT_TRUE(waitForListener(path));
    const auto replaced = socketInode(path);
    MCPSocketServerThread second(path);
    second.start();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMilliseconds);
    while (socketInode(path) == 0 || socketInode(path) == replaced) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the second server never made its socket";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto secondSocket = socketInode(path);
    first.reset();
    EXPECT_EQ(socketInode(path), secondSocket);
    McpSocketClient client(path);
    client.send(rpc(1, "ping").dump() + "\n");
    EXPECT_EQ(client.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    second.stop();
    EXPECT_FALSE(std::filesystem::exists(home.socketFile()));
    ::testing::internal::GetCapturedStderr();
}

// Clients that queued many writes and are cut off as the application quits (8 forwarders,
// 200 adds each, behind a file that another writer holds): the stop neither carries out
// what they queued nor waits for the file, and every add answered before it is in the file.
TEST(MCPSocket, StoppingStartsNoQueuedRequestAndWaitsForNoFile) {
    McpHome home;
    ::testing::internal::CaptureStderr();
    auto server = std::make_unique<MCPSocketServerThread>(mcpSocketPath());
    server->start();
    ASSERT_TRUE(waitForListener(server->socketPath()));
    constexpr int clients = 8;
    constexpr int queued = 200;
    std::vector<std::unique_ptr<McpChild>> forwarders;
    std::set<std::string> answered;
    for (int client = 0; client < clients; ++client) {
        forwarders.push_back(std::make_unique<McpChild>());
        const auto title = "answered " + std::to_string(client);
        ASSERT_TRUE(
            forwarders.back()->call("add_task", {{"title", title}}).starts_with("タスクを追加しました: " + title));
        answered.insert(title);
    }
    std::optional<FileUpdateLock> held(std::in_place, home.tasksFile());
    for (int client = 0; client < clients; ++client) {
        std::string batch;
        for (int id = 0; id < queued; ++id) {
            const auto title = "queued " + std::to_string(client) + "-" + std::to_string(id);
            batch += rpc(id, "tools/call", {{"name", "add_task"}, {"arguments", {{"title", title}}}}).dump() + "\n";
        }
        forwarders[client]->write(batch);
    }
    // Cut off once they have passed their input on, as clients are when the session ends.
    for (auto& forwarder : forwarders) {
        ASSERT_TRUE(waitUntilPipeTaken(forwarder->inputFd()));
        ::kill(forwarder->pid(), SIGTERM);
        forwarder->finish();
        ASSERT_TRUE(forwarder->exit());
        EXPECT_EQ(*forwarder->exit(), (ProcessExit{-1, SIGTERM}));
    }

    auto stopping = std::async(std::launch::async, [&server] { server.reset(); });
    const bool stopped = stopping.wait_for(std::chrono::milliseconds(stallMilliseconds)) == std::future_status::ready;
    held.reset();  // so that a server that waits for the file ends all the same
    stopping.wait();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stopped) << "the stop waited for the file that the queued requests wanted";
    std::set<std::string> stored;
    for (const auto& task : home.readTasks()) stored.insert(task.title);
    EXPECT_EQ(stored, answered);
}

TEST(MCPSocket, WritesOfParallelConnectionsAreNotLost) {
    McpHome home;
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    constexpr int perConnection = 40;
    std::vector<std::unique_ptr<McpSocketClient>> clients;
    for (int connection = 0; connection < 2; ++connection) {
        clients.push_back(std::make_unique<McpSocketClient>(server.socketPath()));
        ASSERT_TRUE(clients.back()->connected());
    }
    // Both connections send all their writes at once, then read the answers.
    for (int connection = 0; connection < 2; ++connection) {
        std::string batch;
        for (int index = 0; index < perConnection; ++index) {
            const auto name = std::to_string(connection) + "-" + std::to_string(index);
            batch += rpc(index, "tools/call", {{"name", "add_task"}, {"arguments", {{"title", name}}}}).dump() + "\n";
            batch +=
                rpc(index, "tools/call",
                    {{"name", "update_work_history"},
                     {"arguments",
                      {{"date", "2024-05-01"},
                       {"activities",
                        json::array(
                            {{{"title", name}, {"timestamp", "2024-05-01T10:00:00"}, {"source_identifier", name}}})}}}})
                    .dump() +
                "\n";
        }
        clients[connection]->send(batch);
    }
    for (auto& client : clients) {
        for (int index = 0; index < 2 * perConnection; ++index) ASSERT_TRUE(client->readLine());
    }
    EXPECT_EQ(home.readTasks().size(), 2u * perConnection);
    std::size_t activities = 0;
    for (const auto& record : home.readSessions()) activities += record.activities.size();
    EXPECT_EQ(activities, 2u * perConnection);
}

TEST(MCPSocket, APathThatDoesNotFitIsRefusedOnBothSides) {
    McpHome home;
    const auto deep = home.root().path() / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    ::setenv("XDG_DATA_HOME", deep.c_str(), 1);
    const auto path = mcpSocketPath();
    ASSERT_GT(path.size(), 107u);

    ::testing::internal::CaptureStderr();
    mcpRunSocketServer(path);  // returns at once
    const auto serverNotice = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(serverNotice, "MCP socket: socket path too long (more than 107 bytes): " + path + "\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.substr(0, 107)));

    McpChild forwarder;
    EXPECT_EQ(forwarder.request(rpc(1, "ping"))["id"], 1);
    forwarder.finish();
    EXPECT_EQ(
        forwarder.standardError(),
        "MCP: socket path too long (more than 107 bytes), serving without the application: " + path + "\n" + warning);
}

TEST(MCPSocket, AConnectionOfAnotherUserIsClosedAtOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    McpHome home;
    // Open the way on purpose, so that only the credential check stands.
    const auto open = home.root().path() / "open";
    std::filesystem::create_directories(open);
    ::chmod(home.root().path().c_str(), 0755);
    ::chmod(open.c_str(), 0777);
    const auto path = (open / "mcp.sock").string();
    MCPSocketServerThread server(path);
    server.start();
    ASSERT_TRUE(waitForListener(path));
    ::chmod(path.c_str(), 0666);

    ::testing::internal::CaptureStderr();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after fork.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
        const char request[] = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
        (void)::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        char buffer[256];
        const auto count = ::read(fd, buffer, sizeof buffer);
        ::_exit(count <= 0 ? 0 : 5);  // closed (or reset) without an answer
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The owner is still served.
    McpSocketClient owner(path);
    owner.send(rpc(2, "ping").dump() + "\n");
    EXPECT_EQ(owner.readLine(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    server.stop();
    const auto notices = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(notices.find("MCP socket: refused a connection of another user\n"), std::string::npos) << notices;
}

// What a child writes to one of its pipes, read as far as a test needs it.
class ReceivedText {
public:
    explicit ReceivedText(int fd) : fd_(fd) {}

    // Reads until `text` has come; false when the stream ends first.
    bool waitFor(const std::string& text) {
        while (received_.find(text) == std::string::npos) {
            if (!readSome()) return false;
        }
        return true;
    }
    // Reads to the end of the stream.
    const std::string& all() {
        while (readSome()) {
        }
        return received_;
    }

private:
    // False at the end of the stream, or when nothing comes for a long time.
    bool readSome() {
        for (;;) {
            pollfd readable{fd_, POLLIN, 0};
            const int ready = ::poll(&readable, 1, stallMilliseconds);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            char buffer[4096];
            const auto count = ::read(fd_, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(count));
            return true;
        }
    }

    int fd_;
    std::string received_;
};

// The lowest free descriptor number: the one the next descriptor gets.
int lowestFreeDescriptor() {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) ::close(fd);
    return fd;
}

// Waits for the test below to say go on; false when it closed the input instead.
bool goOn() {
    char line = 0;
    for (;;) {
        const auto count = ::read(STDIN_FILENO, &line, 1);
        if (count < 0 && errno == EINTR) continue;
        return count == 1;
    }
}

// Run by the test below in a process of its own, so that whatever this process says while
// it has no descriptor to spare reaches that test. It runs short once the server listens,
// and gets its descriptors back once the server said it ran short.
TEST(MCPSocketChild, DISABLED_ServesAConnectionThatCameWhileDescriptorsRanOut) {
    McpHome home;
    MCPSocketServerThread server(mcpSocketPath());
    server.start();
    const std::string request = rpc(1, "ping").dump() + "\n";
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    ASSERT_TRUE(goOn()) << "the server never said that it listens";

    // Nothing from here until the limit is back may need a descriptor, not even the
    // sanitizers' checks: the check of an object's type, which the end of a thread makes,
    // tries whether the type's table can be read through a new pipe, and without one reports
    // an error and ends the process. So no connection came before, whose handler could still
    // be ending. Below the limit only the descriptor the client takes is free, whatever this
    // process inherited, so the server's accept fails.
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFreeDescriptor() + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    McpSocketClient client(server.socketPath());
    const bool connected = client.connected();
    client.send(request);
    const bool ranShort = goOn();
    // All at once: a handler started while some were still missing could run short itself.
    ::setrlimit(RLIMIT_NOFILE, &original);

    ASSERT_TRUE(connected);
    ASSERT_TRUE(ranShort) << "the server never said that it ran short";
    EXPECT_EQ(client.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

TEST(MCPSocket, RunningOutOfDescriptorsDoesNotEndTheServer) {
    ProcessOptions options;
    options.executable = std::filesystem::read_symlink("/proc/self/exe");
    options.arguments = {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=MCPSocketChild.DISABLED_ServesAConnectionThatCameWhileDescriptorsRanOut"};
    const auto child = ChildProcess::start(options);
    ReceivedText standardError(child->stderrFd());
    const auto goOn = [&] { return ::write(child->stdinFd(), "\n", 1) == 1; };
    const bool listening = standardError.waitFor("MCP socket server listening on") && goOn();
    const bool ranShort = listening && standardError.waitFor("MCP socket: out of file descriptors") && goOn();
    child->closeStdin();
    const auto exit = child->waitFor(std::chrono::milliseconds(stallMilliseconds));
    // A hung child is stopped, so that its output ends.
    if (!exit) child->stopGroup(std::chrono::seconds(2));
    ReceivedText standardOutput(child->stdoutFd());
    const auto output = standardOutput.all() + standardError.all();

    EXPECT_TRUE(ranShort) << "the server never ran out of descriptors, so nothing was tested:\n" << output;
    ASSERT_TRUE(exit) << output;
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << output;
}

}  // namespace
}  // namespace tavlen::testing
