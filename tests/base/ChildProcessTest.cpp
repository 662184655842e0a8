#include "base/ChildProcess.h"
#include "base/TerminationSignals.h"
#include "support/ProcessEnds.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace tavlen {
namespace {

using namespace std::chrono_literals;

using testing::shell;

void writeAll(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads up to and including the next newline.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

using testing::processEnds;

TEST(ChildProcessTest, TalksThroughItsPipes) {
    ProcessOptions options;
    options.executable = "/bin/cat";
    auto child = ChildProcess::start(options);
    ASSERT_GT(child->pid(), 0);
    EXPECT_EQ(::getpgid(child->pid()), child->pid());
    for (const std::string line : {"first request\n", "second request\n"}) {
        writeAll(child->stdinFd(), line);
        EXPECT_EQ(readLine(child->stdoutFd()), line);
    }
    EXPECT_FALSE(child->tryWait());
    child->closeStdin();
    EXPECT_EQ(child->stdinFd(), -1);
    EXPECT_EQ(child->wait(), (ProcessExit{0, 0}));
    EXPECT_EQ(child->wait(), (ProcessExit{0, 0}));  // the exit is kept
}

TEST(ChildProcessTest, DiscardedStandardErrorNeverStallsTheChild) {
    // Far more than a pipe holds: with a pipe that nobody drains, the child would block.
    auto options = shell("head -c 1000000 /dev/zero >&2; echo done");
    options.discardStandardError = true;
    auto child = ChildProcess::start(options);
    EXPECT_EQ(child->stderrFd(), -1);
    EXPECT_EQ(readLine(child->stdoutFd()), "done\n");
    EXPECT_EQ(child->wait(), (ProcessExit{0, 0}));
}

TEST(ChildProcessTest, StopGroupEndsTheChildAndWhatItStarted) {
    auto child = ChildProcess::start(shell("sleep 100 & echo $!; exec sleep 100"));
    const pid_t grandchild = std::stoi(readLine(child->stdoutFd()));
    EXPECT_FALSE(child->waitFor(10ms));
    child->stopGroup(5s);
    EXPECT_EQ(child->wait(), (ProcessExit{-1, SIGTERM}));
    EXPECT_TRUE(processEnds(grandchild));
    // Both ends of the output pipe are gone, so the reader sees its end.
    char c;
    EXPECT_EQ(::read(child->stdoutFd(), &c, 1), 0);
}

// The desktop program blocks the termination signals on its threads from the start of
// `main`; what they start must still end on them.
TEST(ChildProcessTest, AChildStartedWhereTheSignalsAreBlockedStillEndsOnThem) {
    std::optional<ProcessExit> exit;
    std::thread([&] {
        TerminationSignals::block();
        auto child = ChildProcess::start(shell("exec sleep 100"));
        child->stopGroup(10s);
        exit = child->wait();
    }).join();
    EXPECT_EQ(exit, (ProcessExit{-1, SIGTERM}));
}

// A stop waits for the processes of the group to end, not for someone to reap them: a
// member that has ended counts as gone although its parent (here the test; for an orphan,
// whoever adopted it) has not reaped it yet.
TEST(ChildProcessTest, StopGroupDoesNotWaitForEndedMembersToBeReaped) {
    auto child = ChildProcess::start(shell("exec sleep 100"));
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t member = ::fork();
    if (member == 0) {
        ::close(gate[1]);
        char c;
        [[maybe_unused]] const auto read = ::read(gate[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(member, 0);
    ASSERT_EQ(::setpgid(member, child->pid()), 0);
    ::close(gate[0]);
    ::close(gate[1]);  // the member ends, and stays a zombie until the test reaps it
    ASSERT_TRUE(processEnds(member));
    auto stopped = std::async(std::launch::async, [&] { child->stopGroup(60s); });
    EXPECT_EQ(stopped.wait_for(30s), std::future_status::ready);
    stopped.get();
    EXPECT_EQ(child->wait(), (ProcessExit{-1, SIGTERM}));
    EXPECT_EQ(::waitpid(member, nullptr, 0), member);
}

TEST(ChildProcessTest, DestructionStopsARunningGroup) {
    pid_t pid = 0;
    pid_t grandchild = 0;
    {
        auto options = shell("trap '' TERM; sleep 100 & echo $!; sleep 100; sleep 100");
        options.stopGrace = 200ms;
        auto child = ChildProcess::start(options);
        pid = child->pid();
        grandchild = std::stoi(readLine(child->stdoutFd()));
    }
    EXPECT_TRUE(processEnds(grandchild));
    // Reaped, not left as a zombie: the pid no longer names a child of ours.
    EXPECT_TRUE(processEnds(pid));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(ChildProcessTest, WriteToAChildThatWentAwayFailsWithoutKillingUs) {
    auto child = ChildProcess::start(shell("exit 0"));
    EXPECT_EQ(child->wait(), (ProcessExit{0, 0}));
    const std::string text = "anyone there?";
    EXPECT_EQ(::write(child->stdinFd(), text.data(), text.size()), -1);
    EXPECT_EQ(errno, EPIPE);
}

}  // namespace
}  // namespace tavlen
