/*
 * Tests FolderWatch, which calls a callback with the name of each entry changed directly inside
 * one folder. It reports an empty name when the folder itself is renamed or removed. Changes come
 * from shell commands run in another process or from AtomicFile. A Recorder collects the reported
 * names under a mutex so the test thread can wait for one. Further tests cover nested folders,
 * throwing callbacks, paths that are no folder, and destruction during activity.
 */
#include "base/AtomicFile.h"
#include "base/FolderWatch.h"
#include "base/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;

// Collects the names a watch reports; waits for one with a generous limit, so that a slow
// machine does not fail the test and a missing event does not hang it.
class Recorder {
public:
    // The callback may run on another thread, so each name is appended under the mutex and waiters
    // are woken to check again.
    FolderWatch::Callback callback() {
        return [this](const std::string& name) {
            std::lock_guard lock(mutex_);
            names_.push_back(name);
            changed_.notify_all();
        };
    }

    bool waitFor(const std::string& name) {
        std::unique_lock lock(mutex_);
        // The predicate scans the whole list, so a name reported before the wait began still
        // counts.
        return changed_.wait_for(lock, 30s, [&] { return std::count(names_.begin(), names_.end(), name) > 0; });
    }

    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
};

// An empty script succeeds, which lets cases skip setup. A non-zero exit fails the test and shows
// the script's error output.
void runShell(const std::filesystem::path& folder, const std::string& script) {
    ProcessOptions options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", script};
    options.workingFolder = folder;
    const auto result = runProcess(options);
    ASSERT_EQ(result.exitCode, 0) << script << ": " << result.standardError;
}

TEST(FolderWatchTest, ReportsChangesMadeByAnotherProcess) {
    testing::TempDir outside;
    const auto elsewhere = outside.path().string();
    // A file outside every watched folder, for the case that moves a file in.
    outside.write("incoming.md", "x");
    struct Case {
        std::string setUp;
        std::string change;
        std::string expected;
    };
    // Each kind of change is reported under the entry's name inside the watched folder: the old
    // name when a file moves out and the new name when one moves in.
    const Case cases[] = {
        {"", "echo x > written.md", "written.md"},
        {"echo x > appended.md", "echo y >> appended.md", "appended.md"},
        {"echo x > doomed.md", "rm doomed.md", "doomed.md"},
        {"echo x > leaving.md", "mv leaving.md " + elsewhere + "/left.md", "leaving.md"},
        {"", "mv " + elsewhere + "/incoming.md arrived.md", "arrived.md"},
        {"echo x > plain.md", "chmod 600 plain.md", "plain.md"},
        {"", "mkdir folder", "folder"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so names from an earlier case cannot satisfy a later wait.
        testing::TempDir folder;
        // Setup runs before the watch exists, so only the change itself has to be reported.
        runShell(folder.path(), c.setUp);
        Recorder recorder;
        FolderWatch watch(folder.path(), recorder.callback());
        ASSERT_TRUE(watch.isWatching());
        runShell(folder.path(), c.change);
        EXPECT_TRUE(recorder.waitFor(c.expected)) << c.change;
    }
}

TEST(FolderWatchTest, ReportsTheWatchedFolderItselfBeingRenamedOrDeleted) {
    testing::TempDir root;
    for (const std::string change : {"mv watched renamed", "rm -r watched"}) {
        std::filesystem::create_directory(root / "watched");
        // The deletion case gets a file inside, so rm -r has to empty the folder before removing
        // it.
        if (change.starts_with("rm -r")) root.write("watched/inside.md", "x");
        Recorder recorder;
        FolderWatch watch(root / "watched", recorder.callback());
        ASSERT_TRUE(watch.isWatching());
        runShell(root.path(), change);
        // The empty name stands for the watched folder itself.
        EXPECT_TRUE(recorder.waitFor("")) << change;
        // Removes the renamed folder, if there is one, so the next round starts from the same
        // root.
        std::filesystem::remove_all(root / "renamed");
    }
}

TEST(FolderWatchTest, ReportsAnAtomicReplaceUnderTheFinalName) {
    testing::TempDir folder;
    AtomicFile::write(folder / "note.md", "old");
    Recorder recorder;
    FolderWatch watch(folder.path(), recorder.callback());
    // Only the final name is checked for among the reported names.
    AtomicFile::write(folder / "note.md", "new");
    EXPECT_TRUE(recorder.waitFor("note.md"));
}

TEST(FolderWatchTest, ReportsANewSubfolderButNotChangesInside) {
    testing::TempDir folder;
    Recorder recorder;
    FolderWatch watch(folder.path(), recorder.callback());
    std::filesystem::create_directory(folder / "sub");
    ASSERT_TRUE(recorder.waitFor("sub"));
    // The new file, the nested folder and the deletion inside sub must all go unreported, since
    // only the top level is watched.
    runShell(folder.path(), "echo x > sub/inner.md && mkdir sub/deeper && rm sub/inner.md");
    // Events arrive in order: once the later top-level change is in, an inner one would be too.
    runShell(folder.path(), "echo x > marker.md");
    ASSERT_TRUE(recorder.waitFor("marker.md"));
    const auto names = recorder.names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "inner.md"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "deeper"), 0);
}

TEST(FolderWatchTest, KeepsWatchingAfterTheCallbackThrows) {
    testing::TempDir folder;
    Recorder recorder;
    auto record = recorder.callback();
    // One name makes the callback throw a standard exception and another makes it throw an int,
    // covering both kinds of thrown value.
    FolderWatch watch(folder.path(), [&](const std::string& name) {
        record(name);
        if (name == "first.md") throw std::runtime_error("callback failure");
        if (name == "second.md") throw 42;
    });
    folder.write("first.md", "x");
    ASSERT_TRUE(recorder.waitFor("first.md"));
    folder.write("second.md", "x");
    ASSERT_TRUE(recorder.waitFor("second.md"));
    folder.write("third.md", "x");
    EXPECT_TRUE(recorder.waitFor("third.md"));
}

TEST(FolderWatchTest, DoesNotWatchWhatIsNoFolder) {
    testing::TempDir root;
    const auto file = root.write("file.md", "x");
    // A missing path, a regular file and an empty path each leave the watch idle, and folder()
    // still returns the path it was given.
    for (const auto& path : {root / "missing", file, std::filesystem::path()}) {
        bool called = false;
        FolderWatch watch(path, [&](const std::string&) { called = true; });
        EXPECT_FALSE(watch.isWatching()) << path;
        EXPECT_EQ(watch.folder(), path);
        EXPECT_FALSE(called);
    }
}

TEST(FolderWatchTest, DestructionEndsTheThreadWhileChangesKeepComing) {
    testing::TempDir folder;
    // Destroyed on another thread so that a hang fails the test instead of stalling it.
    auto done = std::async(std::launch::async, [&] {
        // Each watch is destroyed right after a write inside its folder, while events may still be
        // pending.
        for (int round = 0; round < 20; ++round) {
            FolderWatch watch(folder.path(), [](const std::string&) {});
            folder.write("busy-" + std::to_string(round) + ".md", "x");
        }
        // A watch that never saw a change must shut down as well.
        FolderWatch idle(folder.path(), [](const std::string&) {});
    });
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
}

}  // namespace
}  // namespace tavlen
