// Starts of the built application as a user makes them: a second start while one runs,
// a start after the running one was killed, a start with no display, a start whose
// database cannot be opened, a start through a link, a start of a copy of `tavlen` without
// the desktop program beside it; and quits that come while it starts, while clients have
// queued much work, or while a client's add is being written.
#include "base/ChildProcess.h"
#include "base/FileUpdateLock.h"
#include "base/Process.h"
#include "storage/AppDatabase.h"
#include "support/FullFileSystem.h"
#include "support/NoHardLinksMount.h"
#include "support/OutputDrain.h"
#include "support/PipeTaken.h"
#include "support/TempDir.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

using testing::generous;
using namespace std::chrono_literals;

const std::string listening = "MCP socket server listening on ";
const std::string alreadyRunning = "tavlen is already running (in the system tray, or as an open window)\n";

// A private home for the application, shown offscreen with no display server named and
// no session bus, so that nothing of the user's desktop is reached.
class AppStartTest : public ::testing::Test {
protected:
    AppStartTest() {
        std::filesystem::create_directories(home_ / "runtime");
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    }

    ProcessOptions options(const std::map<std::string, std::string>& changes = {},
                           std::vector<std::string> arguments = {}) const {
        ProcessOptions result;
        result.executable = TAVLEN_EXECUTABLE;
        result.arguments = std::move(arguments);
        result.environment = {
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_CACHE_HOME", (home_ / "cache").string()},
            {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavlen-test-bus"},
            {"NO_AT_BRIDGE", "1"},
            {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
        };
        for (const auto& [name, value] : changes) result.environment[name] = value;
        result.timeLimit = std::chrono::milliseconds(generous);
        result.stopGrace = 10s;
        return result;
    }

    std::filesystem::path socketFile() const { return home_ / "data" / "tavlen" / "mcp.sock"; }
    std::filesystem::path tasksFile() const { return home_ / "data" / "tasks.json"; }

    // `tavlen --mcp` with no requests: it says nothing when the application took the
    // connection, and warns of the missing vault when it had to serve by itself.
    ProcessResult askThroughTheSocket() const { return runProcess(options({}, {"--mcp"})); }

    // A data folder whose database cannot be opened, made by `prepare`; the description of
    // the failure, made from the data folder, or none for any.
    struct DatabaseCase {
        std::string name;
        std::function<void(const std::filesystem::path& data)> prepare;
        std::function<std::string(const std::filesystem::path& data)> description;
    };

    // Starts the application on `data` and expects the start to end with the database's
    // failure: status 1, that line last, the socket never served and the popup never shown.
    void expectTheStartToEnd(const std::filesystem::path& data, const std::optional<std::string>& description) const {
        auto app =
            ChildProcess::start(options({{"XDG_DATA_HOME", data.string()}, {"TAVLEN_BENCH_REPORT_PAINTS", "1"}}));
        testing::OutputDrain output(*app);
        const auto served = [&] {
            const auto text = output.text();
            return text.find(listening) != std::string::npos || text.find("painted popup") != std::string::npos;
        };
        std::optional<ProcessExit> exit;
        ASSERT_TRUE(
            testing::eventually([&] { return (exit = app->tryWait()).has_value() || served(); }, true, generous))
            << output.text();
        if (!exit) {
            app->stopGroup(10s);
            FAIL() << "it started:\n" << output.text();
        }
        EXPECT_EQ(*exit, (ProcessExit{1, 0}));
        // All of its output, once its pipes are closed.
        ASSERT_TRUE(testing::eventually([&] { return output.text().ends_with("\n"); }, true, generous));
        const auto text = output.text();
        const auto lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
        const std::string prefix = "Database initialization failed: ";
        if (description) {
            EXPECT_EQ(lastLine, prefix + *description + "\n") << text;
        } else {
            EXPECT_TRUE(lastLine.starts_with(prefix) && lastLine.size() > prefix.size() + 1) << text;
        }
        EXPECT_FALSE(served()) << text;
        EXPECT_FALSE(std::filesystem::exists(data / "tavlen" / "mcp.sock"));
    }

private:
    testing::TempDir home_;
};

ino_t inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Checks `condition` every millisecond, so that a test acts right at the moment it turns
// true, until it does or `generous` has passed.
bool atTheMoment(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(generous);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether `signal` no longer ends the process `pid` by its default action: blocked, or
// caught by a handler.
bool signalIsHeld(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const auto bit = std::uint64_t{1} << (signal - 1);
    for (std::string line; std::getline(status, line);) {
        for (const std::string field : {"SigBlk:", "SigCgt:"}) {
            if (line.starts_with(field) && (std::stoull(line.substr(field.size()), nullptr, 16) & bit) != 0) {
                return true;
            }
        }
    }
    return false;
}

std::string addTaskLine(int id, const std::string& title) {
    return nlohmann::json{{"jsonrpc", "2.0"},
                          {"id", id},
                          {"method", "tools/call"},
                          {"params", {{"name", "add_task"}, {"arguments", {{"title", title}}}}}}
               .dump() +
           "\n";
}

// What `fd` carries until `enough` says so of all of it, or until it ends or nothing
// comes for `generous`.
std::string receivedUntil(int fd, const std::function<bool(const std::string&)>& enough) {
    std::string received;
    while (!enough(received)) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, generous);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

std::set<std::string> taskTitlesIn(const std::filesystem::path& file) {
    std::set<std::string> titles;
    std::ifstream in(file);
    for (const auto& task : nlohmann::json::parse(in, nullptr, false)) titles.insert(task.value("title", ""));
    return titles;
}

TEST_F(AppStartTest, ASecondStartLeavesTheRunningOneAloneAndAKilledOneBlocksNothing) {
    auto first = ChildProcess::start(options());
    testing::OutputDrain firstOutput(*first);
    ASSERT_TRUE(testing::eventually([&] { return firstOutput.text().find(listening) != std::string::npos; }, true,
                                    generous))
        << firstOutput.text();
    const auto socket = inodeOf(socketFile());
    ASSERT_NE(socket, 0u);

    const auto second = runProcess(options());
    EXPECT_EQ(second.exitCode, 0) << second.standardError;
    EXPECT_EQ(second.standardError, alreadyRunning);
    EXPECT_EQ(second.standardOutput, "");
    // The first one still runs, its socket untouched and answering.
    EXPECT_FALSE(first->tryWait().has_value()) << firstOutput.text();
    EXPECT_EQ(inodeOf(socketFile()), socket);
    const auto forwarded = askThroughTheSocket();
    EXPECT_EQ(forwarded.exitCode, 0);
    EXPECT_EQ(forwarded.standardError, "");

    // A crash leaves the lock file and the socket behind; neither stops the next start.
    ASSERT_EQ(::kill(first->pid(), SIGKILL), 0);
    ASSERT_EQ(first->wait(), (ProcessExit{-1, SIGKILL}));
    auto third = ChildProcess::start(options());
    testing::OutputDrain thirdOutput(*third);
    ASSERT_TRUE(testing::eventually([&] { return thirdOutput.text().find(listening) != std::string::npos; }, true,
                                    generous))
        << thirdOutput.text();
    EXPECT_EQ(thirdOutput.text().find("already running"), std::string::npos) << thirdOutput.text();
    EXPECT_EQ(askThroughTheSocket().standardError, "");
    third->stopGroup(10s);
    EXPECT_EQ(third->wait(), (ProcessExit{0, 0})) << thirdOutput.text();
}

// A logout or a Ctrl-C during the start, as soon as the process has begun or the moment
// it says it listens, is an orderly quit (status 0) instead of the end by the signal, and
// leaves no socket behind.
TEST_F(AppStartTest, ATerminationSignalDuringTheStartQuitsInOrder) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const bool onceListening : {false, true}) {
            const std::string moment =
                std::string(onceListening ? "once listening" : "at once") + ", signal " + std::to_string(signal);
            auto app = ChildProcess::start(options());
            testing::OutputDrain appOutput(*app);
            ASSERT_TRUE(atTheMoment([&] {
                return onceListening ? appOutput.text().find(listening) != std::string::npos
                                     : signalIsHeld(app->pid(), signal);
            })) << moment;
            ASSERT_EQ(::kill(app->pid(), signal), 0);
            const auto exit = app->waitFor(std::chrono::milliseconds(generous));
            ASSERT_TRUE(exit) << moment << ": " << appOutput.text();
            EXPECT_EQ(*exit, (ProcessExit{0, 0}))
                << moment << ": ended by signal " << exit->signal << ", status " << exit->exitCode << "\n"
                << appOutput.text();
            EXPECT_FALSE(std::filesystem::exists(socketFile())) << moment;
        }
    }
}

// Clients that queued many adds (8 of them, 200 each) and were cut off, behind a task file
// that another writer holds: the quit starts none of the adds and waits for no file, and
// every add answered before it is in the file.
TEST_F(AppStartTest, AQuitStartsNoQueuedRequestAndWaitsForNoFile) {
    auto app = ChildProcess::start(options());
    testing::OutputDrain appOutput(*app);
    ASSERT_TRUE(testing::eventually([&] { return appOutput.text().find(listening) != std::string::npos; }, true,
                                    generous))
        << appOutput.text();
    constexpr int clients = 8;
    constexpr int queued = 200;
    std::set<std::string> answered;
    auto ask = options({}, {"--mcp"});
    ask.standardInput = "";
    for (int client = 0; client < clients; ++client) {
        const auto title = "answered " + std::to_string(client);
        *ask.standardInput += addTaskLine(client, title);
        answered.insert(title);
    }
    const auto asked = runProcess(ask);
    ASSERT_EQ(asked.exitCode, 0) << asked.standardError;
    ASSERT_EQ(std::ranges::count(asked.standardOutput, '\n'), clients) << asked.standardOutput;
    ASSERT_EQ(taskTitlesIn(tasksFile()), answered);

    std::optional<FileUpdateLock> held(std::in_place, tasksFile());
    std::vector<std::unique_ptr<ChildProcess>> forwarders;
    for (int client = 0; client < clients; ++client) {
        forwarders.push_back(ChildProcess::start(options({}, {"--mcp"})));
        std::string batch;
        for (int id = 0; id < queued; ++id) {
            batch += addTaskLine(id, "queued " + std::to_string(client) + "-" + std::to_string(id));
        }
        ASSERT_EQ(::write(forwarders.back()->stdinFd(), batch.data(), batch.size()),
                  static_cast<ssize_t>(batch.size()));
    }
    // Cut off once they have passed their input on, as clients are when the session ends.
    for (auto& forwarder : forwarders) {
        ASSERT_TRUE(testing::waitUntilPipeTaken(forwarder->stdinFd()));
        ASSERT_EQ(::kill(forwarder->pid(), SIGTERM), 0);
        EXPECT_EQ(forwarder->wait(), (ProcessExit{-1, SIGTERM}));
    }

    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    const auto exit = app->waitFor(std::chrono::milliseconds(generous));
    held.reset();  // so that an application that waits for the file ends all the same
    ASSERT_TRUE(exit) << "the quit waited for the file that the queued requests wanted:\n" << appOutput.text();
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << appOutput.text();
    EXPECT_EQ(taskTitlesIn(tasksFile()), answered);
}

// The quit comes while an add is being written: the task file lies on a file system that
// the test holds, so the add has taken the file's lock and waits inside its write. A
// second client, served after it, has seen its connection end by the time the test lets
// the write go on: the stop has reached every connection by then. The add is in the file,
// and its client got its answer before the end of the connection.
TEST_F(AppStartTest, TheAddBeingWrittenWhenTheQuitComesIsAnswered) {
    testing::NoHardLinksMount mount;
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    {
        std::ofstream(mount.backing() / "tasks.json") << "[]";
    }
    std::filesystem::create_directories(tasksFile().parent_path());
    std::filesystem::create_symlink(mount.path() / "tasks.json", tasksFile());
    // Held only once the application has read the task file and shown the list, so that
    // its own start does not wait on the file system.
    auto app = ChildProcess::start(options({{"TAVLEN_BENCH_REPORT_PAINTS", "1"}}));
    testing::OutputDrain appOutput(*app);
    ASSERT_TRUE(testing::eventually([&] { return appOutput.text().find("painted tasks") != std::string::npos; },
                                    true, generous))
        << appOutput.text();

    auto adding = ChildProcess::start(options({}, {"--mcp"}));
    mount.hold();
    const auto add = addTaskLine(1, "written at the quit");
    ASSERT_EQ(::write(adding->stdinFd(), add.data(), add.size()), static_cast<ssize_t>(add.size()));
    ASSERT_TRUE(atTheMoment([&] { return !FileUpdateLock::tryTake(tasksFile()); }))
        << "the add never took the task file's lock:\n"
        << appOutput.text();

    auto witness = ChildProcess::start(options({}, {"--mcp"}));
    const std::string ping = R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
                             "\n";
    ASSERT_EQ(::write(witness->stdinFd(), ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
    ASSERT_EQ(receivedUntil(witness->stdoutFd(), [](const std::string& text) { return text.ends_with("\n"); }),
              R"({"jsonrpc":"2.0","id":2,"result":{}})"
              "\n");

    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    const auto witnessExit = witness->waitFor(std::chrono::milliseconds(generous));
    mount.resume();
    ASSERT_TRUE(witnessExit) << "the quit never ended the second connection:\n" << appOutput.text();
    EXPECT_EQ(*witnessExit, (ProcessExit{0, 0}));

    const auto answer = receivedUntil(adding->stdoutFd(), [](const std::string&) { return false; });
    const auto exit = app->waitFor(std::chrono::milliseconds(generous));
    ASSERT_TRUE(exit) << appOutput.text();
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << appOutput.text();
    EXPECT_EQ(taskTitlesIn(mount.backing() / "tasks.json"), std::set<std::string>{"written at the quit"});
    // One line, the add's answer.
    EXPECT_TRUE(answer.starts_with(R"({"jsonrpc":"2.0","id":1,"result":)") && answer.ends_with("\n") &&
                std::ranges::count(answer, '\n') == 1 &&
                answer.find("タスクを追加しました: written at the quit") != std::string::npos)
        << "the add is in the file, but its client got: \"" << answer << "\"";
    EXPECT_EQ(adding->wait(), (ProcessExit{0, 0}));
    EXPECT_FALSE(std::filesystem::exists(socketFile()));
}

// A client that has stopped reading while the answer of its add is on its way holds no
// quit: the answer, which repeats the title of four megabytes, is far more than the pipe and
// the connection hold, so the application is inside sending it when the quit comes.
TEST_F(AppStartTest, AClientThatDoesNotReadHoldsNoQuit) {
    auto app = ChildProcess::start(options());
    testing::OutputDrain appOutput(*app);
    ASSERT_TRUE(testing::eventually([&] { return appOutput.text().find(listening) != std::string::npos; }, true,
                                    generous))
        << appOutput.text();
    auto notReading = ChildProcess::start(options({}, {"--mcp"}));
    const auto line = addTaskLine(1, std::string(std::size_t{4} << 20, 'x'));
    std::string_view add = line;
    while (!add.empty()) {
        const auto written = ::write(notReading->stdinFd(), add.data(), add.size());
        if (written < 0 && errno == EINTR) continue;
        ASSERT_GT(written, 0);
        add.remove_prefix(static_cast<std::size_t>(written));
    }
    ASSERT_TRUE(atTheMoment([&] {
        int waiting = 0;
        return ::ioctl(notReading->stdoutFd(), FIONREAD, &waiting) == 0 && waiting > 0;
    })) << appOutput.text();

    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    const auto exit = app->waitFor(std::chrono::milliseconds(generous));
    ASSERT_TRUE(exit) << "the quit waited for a client that does not read:\n" << appOutput.text();
    EXPECT_EQ(*exit, (ProcessExit{0, 0})) << appOutput.text();
}

TEST_F(AppStartTest, ARequestNestedDeeplyThroughTheSocketLeavesTheApplicationAnswering) {
    auto app = ChildProcess::start(options());
    testing::OutputDrain appOutput(*app);
    ASSERT_TRUE(
        testing::eventually([&] { return appOutput.text().find(listening) != std::string::npos; }, true, generous))
        << appOutput.text();

    // A 200 KB line nested 100,000 deep, then a request on the same connection. Members
    // after the deep one make an object that keeps its members' order grow, and copy it.
    const std::string ping = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
    auto forward = options({}, {"--mcp"});
    forward.standardInput = R"({"params":)" + std::string(100'000, '[') + std::string(100'000, ']') +
                            R"(,"jsonrpc":"2.0","id":1,"method":"ping"})" + "\n" + ping + "\n";
    const auto deep = runProcess(forward);
    EXPECT_EQ(deep.exitCode, 0) << deep.standardError;
    const std::string pong = R"({"jsonrpc":"2.0","id":2,"result":{}})"
                             "\n";
    EXPECT_TRUE(deep.standardOutput.ends_with(pong)) << deep.standardOutput.substr(0, 500);

    // The application still runs and answers the next connection.
    EXPECT_FALSE(app->tryWait().has_value()) << appOutput.text();
    forward.standardInput = ping + "\n";
    const auto next = runProcess(forward);
    EXPECT_EQ(next.standardOutput, pong);
    EXPECT_EQ(next.standardError, "");
    app->stopGroup(10s);
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << appOutput.text();
}

TEST_F(AppStartTest, WithoutADisplayItSaysSoAndLeavesNoSocket) {
    // No platform chosen: the toolkit would look for an X server.
    const auto result = runProcess(options({{"QT_QPA_PLATFORM", ""}}));
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_EQ(result.standardError,
              "tavlen: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); `tavlen --mcp` is the mode that "
              "needs none\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_FALSE(std::filesystem::exists(socketFile()));
    // The mode it names works there.
    const auto served = askThroughTheSocket();
    EXPECT_EQ(served.exitCode, 0);
    EXPECT_NE(served.standardError.find("no Obsidian vault path found"), std::string::npos) << served.standardError;
    // Neither opened the work-session database: that start ended before it, and the server
    // keeps its sessions in a file of its own.
    EXPECT_FALSE(std::filesystem::exists(socketFile().parent_path() / AppDatabase::fileName));
}

// A database that cannot be opened ends the start before the application serves or shows
// anything: found later, in the middle of a session, the same failure would end it and lose
// what the user had changed by then.
TEST_F(AppStartTest, ADatabaseThatCannotBeOpenedEndsTheStartAndShowsNothing) {
    const std::vector<DatabaseCase> cases = {
        {"a file that is not a database",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "tavlen");
             std::ofstream(data / "tavlen" / "tavlen.sqlite") << std::string(4096, 'x');
         },
         [](const std::filesystem::path&) { return std::string("file is not a database"); }},
        {"a file where its folder should be",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data);
             std::ofstream(data / "tavlen") << "not a folder";
         },
         [](const std::filesystem::path& data) {
             return "cannot create the folder " + (data / "tavlen").string() + ": Not a directory";
         }},
    };
    for (const auto& databaseCase : cases) {
        SCOPED_TRACE(databaseCase.name);
        testing::TempDir folder;
        databaseCase.prepare(folder / "data");
        expectTheStartToEnd(folder / "data", databaseCase.description(folder / "data"));
    }
}

TEST_F(AppStartTest, OnAFullDiskTheStartEndsAndShowsNothing) {
    const std::vector<DatabaseCase> cases = {
        {"no database", [](const std::filesystem::path&) {}, {}},
        // Closed by its last run: the files of an open database are made again.
        {"the database of an earlier day",
         [](const std::filesystem::path& data) { AppDatabase::open(data / "tavlen"); }, {}},
    };
    for (const auto& databaseCase : cases) {
        SCOPED_TRACE(databaseCase.name);
        testing::FullFileSystem disk;
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
        databaseCase.prepare(disk.path());
        ASSERT_TRUE(disk.fill()) << disk.whyNot();
        // SQLite's description depends on where the first write fails.
        expectTheStartToEnd(disk.path(), std::nullopt);
    }
}

TEST_F(AppStartTest, ThroughALinkElsewhereItStartsTheApplicationWithItsArguments) {
    testing::TempDir folder;
    std::filesystem::create_symlink(TAVLEN_EXECUTABLE, folder / "tavlen");
    // No platform in the environment: only the argument names one that needs no display.
    // The painted popup shows that the toolkit got it; by then the application quits on
    // SIGTERM.
    auto start = options({{"QT_QPA_PLATFORM", ""}, {"TAVLEN_BENCH_REPORT_PAINTS", "1"}}, {"-platform", "offscreen"});
    start.executable = folder / "tavlen";
    auto app = ChildProcess::start(start);
    testing::OutputDrain appOutput(*app);
    ASSERT_TRUE(testing::eventually([&] { return appOutput.text().find("painted popup") != std::string::npos; }, true,
                                    generous))
        << appOutput.text();
    app->stopGroup(10s);
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << appOutput.text();
}

TEST_F(AppStartTest, CopiedAloneItServesButSaysThatTheApplicationIsMissing) {
    testing::TempDir folder;
    const auto alone = folder / "tavlen";
    std::filesystem::copy_file(TAVLEN_EXECUTABLE, alone);

    auto start = options();
    start.executable = alone;
    const auto result = runProcess(start);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "tavlen: cannot start the desktop application " +
                                        (folder / "tavlen-desktop").string() + ": No such file or directory\n");
    EXPECT_EQ(result.standardOutput, "");

    auto serve = options({}, {"--mcp"});
    serve.executable = alone;
    const auto served = runProcess(serve);
    EXPECT_EQ(served.exitCode, 0) << served.standardError;
    EXPECT_NE(served.standardError.find("no Obsidian vault path found"), std::string::npos) << served.standardError;
}

}  // namespace
}  // namespace tavlen
