#include "base/InstanceLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

extern char** environ;

namespace tavlen {
namespace {

TEST(InstanceLockTest, OneHolderAtATimeAndFreeAgainOnceItLetsGo) {
    testing::TempDir folder;
    const auto file = folder / "tavlen.lock";
    auto first = InstanceLock::tryTake(file);
    ASSERT_NE(first, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Separate opens exclude each other within one process too.
    EXPECT_EQ(InstanceLock::tryTake(file), nullptr);
    first.reset();
    // The file stays behind and does not stand in the way.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(InstanceLock::tryTake(file), nullptr);
}

TEST(InstanceLockTest, AChildProcessDoesNotKeepTheLock) {
    testing::TempDir folder;
    const auto file = folder / "tavlen.lock";
    auto lock = InstanceLock::tryTake(file);
    ASSERT_NE(lock, nullptr);
    // A child that outlives its parent (a crash leaves git or a server running) must not
    // hold the lock in its place: the descriptor may not cross exec.
    pid_t child = -1;
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "60";
    char* arguments[] = {sleepPath, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, arguments, environ), 0);
    lock.reset();
    EXPECT_NE(InstanceLock::tryTake(file), nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(InstanceLockTest, AFileThatCannotBeLockedIsAnErrorNotAnotherInstance) {
    testing::TempDir folder;
    // A link put in the file's place is not followed; a missing folder is not made.
    const auto target = folder.write("target", "kept");
    std::filesystem::create_symlink(target, folder / "linked.lock");
    for (const auto& file : {folder / "linked.lock", folder / "missing" / "tavlen.lock"}) {
        EXPECT_THROW(InstanceLock::tryTake(file), std::system_error) << file;
    }
    EXPECT_EQ(folder.read("target"), "kept");
}

}  // namespace
}  // namespace tavlen
