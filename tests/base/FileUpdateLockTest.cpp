/*
 * Tests FileUpdateLock, which guards updates to a data file through a separate hidden lock file
 * beside it. The lock is held for the object's lifetime. The constructor waits, tryTake returns at
 * once, and tryTakeUntil gives up at a deadline or when its stop token is requested. Lock paths
 * that are not regular files are refused with std::system_error.
 */
#include "base/FileUpdateLock.h"
#include "support/Fifo.h"
#include "support/FlockWaiter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

TEST(FileUpdateLockTest, OneHolderAtATimeEvenWithinOneProcess) {
    testing::TempDir dir;
    const auto file = dir / "data/tasks.json";
    // Held in an optional so the test can release it at a chosen moment with reset.
    std::optional<FileUpdateLock> held(std::in_place, file);
    EXPECT_EQ(FileUpdateLock::lockFile(file), dir / "data/.tasks.json.lock");
    EXPECT_EQ(fs::status(FileUpdateLock::lockFile(file)).permissions(), fs::perms(0600));
    // Only the lock file is created; the data file it guards stays absent.
    EXPECT_FALSE(fs::exists(file));

    std::atomic<bool> taken = false;
    std::thread other([&] {
        const FileUpdateLock second(file);
        taken = true;
    });
    // Waiting until the second thread is blocked on the lock file shows that taken stays false
    // because of the lock, not because the thread has not run yet.
    const bool waited = testing::waitForFlockWaiter(FileUpdateLock::lockFile(file));
    EXPECT_TRUE(waited);
    EXPECT_FALSE(taken);
    held.reset();
    other.join();
    EXPECT_TRUE(taken);
}

TEST(FileUpdateLockTest, ATryTakesTheLockOnlyWhenNobodyHoldsItAndWaitsNoLongerThanItsDeadline) {
    testing::TempDir dir;
    const auto file = dir / "data/tasks.json";
    std::optional<FileUpdateLock> held(std::in_place, file);
    EXPECT_FALSE(FileUpdateLock::tryTake(file).has_value());
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    EXPECT_FALSE(FileUpdateLock::tryTakeUntil(file, soon).has_value());
    held.reset();
    auto taken = FileUpdateLock::tryTake(file);
    ASSERT_TRUE(taken.has_value());
    EXPECT_FALSE(FileUpdateLock::tryTake(file).has_value());
    // Moved, it is still held once and let go once.
    std::optional<FileUpdateLock> moved(std::move(*taken));
    // Resetting the moved-from optional must not release the lock that moved now holds.
    taken.reset();
    EXPECT_FALSE(FileUpdateLock::tryTake(file).has_value());
    moved.reset();
    EXPECT_TRUE(FileUpdateLock::tryTake(file).has_value());
}

// A server's request that waits for a file while the application quits is given up
// before it changes anything, however long the holder keeps the file.
TEST(FileUpdateLockTest, AStoppedWaitEndsWithoutTheLockAndTakesNoneAfterwards) {
    testing::TempDir dir;
    const auto file = dir / "data/tasks.json";
    const auto never = std::chrono::steady_clock::time_point::max();
    std::optional<FileUpdateLock> held(std::in_place, file);
    std::stop_source stop;
    auto waiting = std::async(std::launch::async,
                              [&] { return FileUpdateLock::tryTakeUntil(file, never, stop.get_token()).has_value(); });
    stop.request_stop();
    // The stop request may arrive before or after the wait starts. Either way the wait must end
    // well within 60 seconds, even though the deadline never comes.
    const bool ended = waiting.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    held.reset();  // so that a wait that missed the stop ends all the same
    EXPECT_TRUE(ended);
    EXPECT_FALSE(waiting.get());
    // The lock is free by now, yet a token that is already stopped takes nothing, while the plain
    // try below succeeds.
    EXPECT_FALSE(FileUpdateLock::tryTakeUntil(file, never, stop.get_token()).has_value());
    EXPECT_TRUE(FileUpdateLock::tryTake(file).has_value());
}

TEST(FileUpdateLockTest, ALockFileThatIsNoRegularFileIsRefusedAtOnce) {
    testing::TempDir dir;
    const testing::Fifo fifo(FileUpdateLock::lockFile(dir / "fifo.json"));
    // A FIFO at the lock path makes both the blocking constructor and tryTake throw, and the FIFO
    // is left in place rather than replaced.
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] { EXPECT_THROW(FileUpdateLock(dir / "fifo.json"), std::system_error); }));
    EXPECT_TRUE(fifo.endsWithoutAWriter(
        [&] { EXPECT_THROW((void)FileUpdateLock::tryTake(dir / "fifo.json"), std::system_error); }));
    EXPECT_TRUE(fifo.isStillAFifo());

    dir.write("elsewhere", "");
    // A symbolic link at the lock path is refused even though it points at an existing regular
    // file.
    fs::create_symlink(dir / "elsewhere", FileUpdateLock::lockFile(dir / "linked.json"));
    EXPECT_THROW(FileUpdateLock(dir / "linked.json"), std::system_error);

    dir.write("plain.txt", "");
    // A regular file where the parent folder should be makes the lock file impossible to create.
    EXPECT_THROW(FileUpdateLock(dir / "plain.txt/below.json"), std::system_error);
}

}  // namespace
}  // namespace tavlen
