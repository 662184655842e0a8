#include "base/Process.h"
#include "support/ProcessEnds.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace tavlen {
namespace {

using namespace std::chrono_literals;

using testing::shell;

using testing::processEnds;

TEST(ProcessTest, DrainsBothOutputStreamsAtOnce) {
    // Whichever stream a sequential reader left for later would fill its pipe and stall the child.
    for (const auto* script : {"head -c 2000000 /dev/zero; head -c 2000000 /dev/zero >&2",
                               "head -c 2000000 /dev/zero >&2; head -c 2000000 /dev/zero"}) {
        const auto result = runProcess(shell(script));
        EXPECT_EQ(result.exitCode, 0) << script;
        EXPECT_EQ(result.standardOutput.size(), 2000000u) << script;
        EXPECT_EQ(result.standardError.size(), 2000000u) << script;
        EXPECT_FALSE(result.standardOutputTruncated || result.standardErrorTruncated);
    }
}

TEST(ProcessTest, FeedsLargeInputWhileReadingOutput) {
    std::string input;
    for (int line = 0; input.size() < 3'000'000; ++line) input += "line " + std::to_string(line) + "\n";
    ProcessOptions options;
    options.executable = "/bin/cat";
    options.standardInput = input;
    const auto result = runProcess(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.standardOutput == input) << "got " << result.standardOutput.size() << " bytes";
}

TEST(ProcessTest, SurvivesAChildThatStopsReadingItsInput) {
    // Writing to the closed pipe must fail with EPIPE rather than raise SIGPIPE here.
    auto options = shell("head -c 5 >/dev/null; echo done");
    options.standardInput = std::string(4'000'000, 'x');
    const auto result = runProcess(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "done\n");
}

TEST(ProcessTest, ReportsExitCodesAndSignals) {
    struct Case {
        const char* script;
        int exitCode;
        int signal;
    };
    for (const auto& c : {Case{"exit 0", 0, 0}, Case{"exit 3", 3, 0}, Case{"exit 255", 255, 0},
                          Case{"kill -TERM $$", -1, SIGTERM}, Case{"kill -KILL $$", -1, SIGKILL},
                          Case{"kill -USR1 $$", -1, SIGUSR1}}) {
        const auto result = runProcess(shell(c.script));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(result.signal, c.signal) << c.script;
        EXPECT_FALSE(result.timedOut) << c.script;
    }
}

TEST(ProcessTest, TimeLimitStopsTheWholeProcessGroup) {
    struct Case {
        const char* script;
        std::chrono::milliseconds grace;
        int signal;
    };
    // Each script prints its background child's id once it is set up. The first group ends on
    // SIGTERM; its ample grace keeps a slow machine from turning that end into a SIGKILL. The
    // second group ignores SIGTERM and must be killed after the grace.
    for (const auto& c : {Case{"sleep 100 & echo $!; sleep 100", 60s, SIGTERM},
                          Case{"trap '' TERM; sleep 100 & echo $!; sleep 100; sleep 100", 300ms, SIGKILL}}) {
        // A limit that passed before the script was set up proves nothing, so a busy machine
        // gets longer ones: it only makes the test slower.
        ProcessResult result;
        for (const auto limit : {300ms, 1000ms, 3000ms, 10000ms, 30000ms}) {
            auto options = shell(c.script);
            options.timeLimit = limit;
            options.stopGrace = c.grace;
            result = runProcess(options);
            if (result.standardOutput.ends_with('\n')) break;
        }
        ASSERT_TRUE(result.standardOutput.ends_with('\n')) << "never set up: " << c.script;
        EXPECT_TRUE(result.timedOut) << c.script;
        EXPECT_EQ(result.signal, c.signal) << c.script;
        const pid_t grandchild = std::stoi(result.standardOutput);
        ASSERT_GT(grandchild, 1);
        EXPECT_TRUE(processEnds(grandchild)) << c.script;
    }
}

TEST(ProcessTest, TimeLimitAlsoCoversAChildThatClosedItsOutput) {
    auto options = shell("exec >&- 2>&-; sleep 100");
    options.timeLimit = 300ms;
    const auto result = runProcess(options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGTERM);
}

// A stop ends a run that has no time limit, in whichever phase it waits: for output, or
// for a child that closed its output and runs on. Its whole group goes with it.
TEST(ProcessTest, AStopEndsTheRunAndItsWholeGroup) {
    testing::TempDir folder;
    const auto started = folder / "started";
    for (const std::string& script : {"sleep 100 & echo $! > " + started.string() + "; sleep 100",
                                     "exec >&- 2>&-; sleep 100 & echo $! > " + started.string() + "; sleep 100"}) {
        std::filesystem::remove(started);
        std::stop_source stop;
        std::jthread stopper([&] {
            // Stops once the child has begun waiting, with a bound.
            for (int i = 0; i < 30'000 && folder.read("started").empty(); ++i) std::this_thread::sleep_for(1ms);
            stop.request_stop();
        });
        auto options = shell(script);
        options.stopGrace = 300ms;
        const auto result = runProcess(options, stop.get_token());
        EXPECT_TRUE(result.cancelled) << script;
        EXPECT_FALSE(result.timedOut) << script;
        EXPECT_EQ(result.signal, SIGTERM) << script;
        const pid_t grandchild = std::stoi(folder.read("started"));
        ASSERT_GT(grandchild, 1);
        EXPECT_TRUE(processEnds(grandchild)) << script;
    }
    // Asked to stop before it starts: the child is stopped at once.
    std::stop_source stopped;
    stopped.request_stop();
    const auto result = runProcess(shell("sleep 100"), stopped.get_token());
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.signal, SIGTERM);
}

TEST(ProcessTest, QuickChildIsNotReportedAsTimedOut) {
    auto options = shell("echo fine");
    options.timeLimit = 60s;
    const auto result = runProcess(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "fine\n");
}

TEST(ProcessTest, RefusesWhatCannotBeStarted) {
    testing::TempDir folder;
    const auto notExecutable = folder.write("script.sh", "#!/bin/sh\necho hi\n");
    struct Case {
        ProcessOptions options;
        std::errc error;
    };
    ProcessOptions relative;
    relative.executable = "bin/sh";
    ProcessOptions bare;
    bare.executable = "sh";
    ProcessOptions missing;
    missing.executable = "/nonexistent/tool";
    ProcessOptions plainFile;
    plainFile.executable = notExecutable;
    ProcessOptions missingFolder = shell("true");
    missingFolder.workingFolder = folder / "gone";
    ProcessOptions nulArgument = shell(std::string("echo a\0b", 8));
    ProcessOptions badVariable = shell("true");
    badVariable.environment["A=B"] = "c";
    for (const auto& c : {Case{relative, std::errc::invalid_argument}, Case{bare, std::errc::invalid_argument},
                          Case{missing, std::errc::no_such_file_or_directory},
                          Case{plainFile, std::errc::permission_denied},
                          Case{missingFolder, std::errc::no_such_file_or_directory},
                          Case{nulArgument, std::errc::invalid_argument},
                          Case{badVariable, std::errc::invalid_argument}}) {
        try {
            runProcess(c.options);
            ADD_FAILURE() << "started " << c.options.executable;
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::make_error_code(c.error)) << c.options.executable << ": " << error.what();
        }
    }
}

TEST(ProcessTest, PassesArgumentsEnvironmentAndFolderUnchanged) {
    testing::TempDir folder;
    ProcessOptions options;
    options.executable = "/bin/sh";
    // No shell stands between us and the program: these reach it literally.
    options.arguments = {"-c", "printf '%s|' \"$@\"; printf '%s|%s|%s' \"$TAVLEN_PROBE\" \"$HOME\" \"$(pwd)\"", "sh",
                         "two words", "$HOME", "; rm -rf x", "", "日本語"};
    options.environment = {{"TAVLEN_PROBE", "probe value"}, {"HOME", "/replaced"}};
    options.workingFolder = folder.path();
    const auto result = runProcess(options);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "two words|$HOME|; rm -rf x||日本語|probe value|/replaced|" + folder.path().string());
}

TEST(ProcessTest, ChildInheritsNoDescriptorsAndNoIgnoredSignals) {
    // A descriptor opened without O_CLOEXEC, as careless code elsewhere in the process might.
    const int stray = ::fcntl(::open("/dev/null", O_RDONLY), F_DUPFD, 100);
    ASSERT_GE(stray, 100);
    ProcessOptions options;
    options.executable = "/bin/ls";
    options.arguments = {"/proc/self/fd"};
    const auto listing = runProcess(options);
    ::close(stray);
    std::istringstream lines(listing.standardOutput);
    std::set<std::string> descriptors;
    for (std::string line; std::getline(lines, line);) descriptors.insert(line);
    // 0-2 are the pipes; 3 is the folder ls itself opened to list.
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3"}));

    // This process ignores SIGPIPE; a child must not, or `producer | head` would never end.
    // Only the classic signals: the C library's spawn leaves its two internal real-time
    // signals (32, 33) ignored and offers no way to reset them.
    const auto status = runProcess(shell("sed -n 's/^SigIgn:\t//p' /proc/self/status"));
    ASSERT_FALSE(status.standardOutput.empty());
    EXPECT_EQ(std::stoull(status.standardOutput, nullptr, 16) & 0x7fffffffull, 0u) << status.standardOutput;
}

TEST(ProcessTest, KeepsOnlyTheOutputLimitAndStillDrainsTheRest) {
    auto options = shell("head -c 3000000 /dev/zero; echo small >&2");
    options.outputLimit = 1000;
    const auto result = runProcess(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput.size(), 1000u);
    EXPECT_TRUE(result.standardOutputTruncated);
    EXPECT_EQ(result.standardError, "small\n");
    EXPECT_FALSE(result.standardErrorTruncated);
}

}  // namespace
}  // namespace tavlen
