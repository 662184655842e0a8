/*
 * Tests AtomicFile against what a replacing write must survive: bad target paths, umask, missing
 * hard links, a size limit hit mid-write, inputs that cannot be read whole, and leftovers of
 * killed writes. Each test works in a fresh TempDir and counts directory entries to show that no
 * temporary file stays behind. createExclusive takes a link function as its last argument, so
 * refusedLink and a lambda can make link() fail with a chosen errno. NoHardLinksMount covers a
 * real file system without hard links when one can be mounted.
 */
#include "base/AtomicFile.h"
#include "support/Fifo.h"
#include "support/NoHardLinksMount.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Counts every entry, hidden ones too, so a temporary file left by a failed write changes the
// count.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileTest, FailedWriteLeavesTheOldContentAndNoLeftovers) {
    // Each case fails even for root.
    struct Case {
        const char* what;
        std::string relative;
    };
    // 256 bytes is over the 255-byte name limit of common Linux file systems. Each case must throw
    // system_error and leave the three files and both entry counts as they were.
    const Case cases[] = {
        {"name too long", std::string(256, 'n')},
        {"folder in the way", "folder"},
        {"file as folder", "plain.md/child.md"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        dir.write(std::string(250, 'n'), "old");
        dir.write("plain.md", "old");
        dir.write("folder/inside.md", "old");
        const auto before = entriesIn(dir.path());
        EXPECT_THROW(AtomicFile::write(dir / c.relative, "new"), std::system_error) << c.what;
        EXPECT_EQ(dir.read(std::string(250, 'n')), "old") << c.what;
        EXPECT_EQ(dir.read("plain.md"), "old") << c.what;
        EXPECT_EQ(dir.read("folder/inside.md"), "old") << c.what;
        EXPECT_EQ(entriesIn(dir.path()), before) << c.what;
        EXPECT_EQ(entriesIn(dir / "folder"), 1u) << c.what;
    }
}

TEST(AtomicFileTest, RewritesAFileWhoseNameHasTheLongestAllowedLength) {
    testing::TempDir dir;
    // A name of 255 bytes leaves no room for a longer temporary name beside it; the leftover test
    // below expects temporary names cut to 64 characters.
    const std::string name(255, 'n');
    dir.write(name, "old");
    AtomicFile::write(dir / name, "new");
    EXPECT_EQ(dir.read(name), "new");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFileTest, AppliesTheModeRegardlessOfUmask) {
    testing::TempDir dir;
    // A umask of 0077 would clear the group and other bits of 0644 and 0640, so an exact match
    // shows the mode is applied regardless.
    const auto previous = ::umask(0077);
    for (const auto mode : {fs::perms(0600), fs::perms(0644), fs::perms(0640)}) {
        AtomicFile::write(dir / "written.md", "x", mode);
        EXPECT_EQ(fs::status(dir / "written.md").permissions(), mode);
        // The mode as an integer gives each round its own name (0644 becomes created-420.md),
        // since createExclusive refuses a name that exists.
        const auto created = dir / ("created-" + std::to_string(static_cast<int>(mode)) + ".md");
        ASSERT_TRUE(AtomicFile::createExclusive(created, "x", mode));
        EXPECT_EQ(fs::status(created).permissions(), mode);
    }
    ::umask(previous);
}

TEST(AtomicFileTest, WriteReplacesAndCreatesFolders) {
    testing::TempDir dir;
    AtomicFile::write(dir / "a/b/c.md", "first");
    AtomicFile::write(dir / "a/b/c.md", "second");
    EXPECT_EQ(AtomicFile::read(dir / "a/b/c.md"), "second");
    EXPECT_EQ(entriesIn(dir / "a/b"), 1u);
    // With the fourth argument false, a missing parent folder is an error instead of being made.
    EXPECT_THROW(AtomicFile::write(dir / "x/y.md", "z", fs::perms(0644), false), std::system_error);
}

TEST(AtomicFileTest, CreateExclusiveNeverReplaces) {
    testing::TempDir dir;
    EXPECT_TRUE(AtomicFile::createExclusive(dir / "once.md", "first"));
    EXPECT_FALSE(AtomicFile::createExclusive(dir / "once.md", "second"));
    EXPECT_EQ(dir.read("once.md"), "first");
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(AtomicFile::createExclusive(dir / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// Stands in for link() on a file system without hard links: fails with `linkError`.
int linkError = 0;
int refusedLink(const char*, const char*) {
    errno = linkError;
    return -1;
}

TEST(AtomicFileTest, CreateExclusiveCreatesInPlaceWhereTheFileSystemHasNoHardLinks) {
    // On each of these errnos, creation falls back to writing the file in place, and it still
    // refuses a name that is taken.
    for (const int error : {EPERM, EOPNOTSUPP, ENOSYS, EXDEV, EMLINK}) {
        linkError = error;
        testing::TempDir dir;
        dir.write("taken.md", "first");
        EXPECT_TRUE(AtomicFile::createExclusive(dir / "new.md", "content", fs::perms(0640), refusedLink))
            << std::strerror(error);
        EXPECT_EQ(dir.read("new.md"), "content") << std::strerror(error);
        EXPECT_EQ(fs::status(dir / "new.md").permissions(), fs::perms(0640)) << std::strerror(error);
        EXPECT_FALSE(AtomicFile::createExclusive(dir / "taken.md", "second", fs::perms(0644), refusedLink))
            << std::strerror(error);
        EXPECT_EQ(dir.read("taken.md"), "first") << std::strerror(error);
        EXPECT_EQ(entriesIn(dir.path()), 2u) << std::strerror(error);  // no temporary file left
    }
}

TEST(AtomicFileTest, CreateExclusiveReportsOtherLinkFailuresAndLeavesNothing) {
    // Any other link failure is thrown with its own errno, and nothing is left in the folder.
    for (const int error : {EACCES, EIO, ENOSPC}) {
        linkError = error;
        testing::TempDir dir;
        try {
            AtomicFile::createExclusive(dir / "new.md", "content", fs::perms(0644), refusedLink);
            ADD_FAILURE() << "no error for " << std::strerror(error);
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), error);
        }
        EXPECT_EQ(entriesIn(dir.path()), 0u) << std::strerror(error);
    }
}

TEST(AtomicFileTest, ACreationInPlaceThatCannotBeWrittenWholeIsRemoved) {
    testing::TempDir dir;
    // The file size limit is lowered at the link, so only the write in place fails: with
    // EFBIG, once SIGXFSZ no longer ends the process.
    static rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const AtomicFile::LinkFile linkThenLimitSize = [](const char*, const char*) {
        rlimit small = original;
        // 4 bytes is less than the 22-byte content, so the write in place fails partway, and the
        // test expects the partial file to be removed.
        small.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &small);
        errno = EPERM;
        return -1;
    };
    EXPECT_THROW(
        AtomicFile::createExclusive(dir / "new.md", "longer than four bytes", fs::perms(0644), linkThenLimitSize),
        std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(AtomicFileTest, WritesOnAFileSystemThatRefusesHardLinks) {
    testing::NoHardLinksMount mount;
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    const auto file = mount.path() / "Plan.md";

    ASSERT_TRUE(AtomicFile::createExclusive(file, "first", fs::perms(0644)));
    // Confirms that the mount really refuses link() with EPERM, so createExclusive must create the
    // file in place here.
    ASSERT_NE(::link(file.c_str(), (mount.path() / "second name").c_str()), 0);
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(AtomicFile::createExclusive(file, "second", fs::perms(0644)));
    EXPECT_EQ(AtomicFile::read(file), "first");
    AtomicFile::write(file, "replaced");
    // Read through the backing folder to see what reached the underlying files; a single entry
    // there means no temporary file remains.
    EXPECT_EQ(AtomicFile::read(mount.backing() / "Plan.md"), "replaced");
    EXPECT_EQ(fs::status(mount.backing() / "Plan.md").permissions(), fs::perms(0644));
    EXPECT_EQ(entriesIn(mount.backing()), 1u);
}

TEST(AtomicFileTest, ReadRefusesWhatItCannotReturnWhole) {
    testing::TempDir dir;
    dir.write("ten.txt", "0123456789");
    fs::create_directory(dir / "folder");
    EXPECT_EQ(AtomicFile::read(dir / "missing.txt"), std::nullopt);
    // The second argument is a size limit. Exactly 10 bytes passes for a 10-byte file, while 9
    // throws rather than return a cut-off text; /dev/zero never ends, so it throws at 1024.
    EXPECT_EQ(AtomicFile::read(dir / "ten.txt", 10), "0123456789");
    EXPECT_THROW(AtomicFile::read(dir / "ten.txt", 9), std::system_error);
    EXPECT_THROW(AtomicFile::read(dir / "folder"), std::system_error);
    EXPECT_THROW(AtomicFile::read("/dev/zero", 1024), std::system_error);
}

TEST(AtomicFileTest, ReadRefusesAFifoWithoutWaitingForAWriter) {
    testing::TempDir dir;
    const testing::Fifo fifo(dir / "tasks.json");
    // Opening a FIFO for reading normally waits for a writer; the read must throw instead, and the
    // FIFO must not be replaced.
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] { EXPECT_THROW(AtomicFile::read(fifo.path()), std::system_error); }));
    EXPECT_TRUE(fifo.isStillAFifo());
}

// What a process killed during a write leaves behind, and what only looks like it.
TEST(AtomicFileTest, AWriteRemovesOnlyOurOwnOldLeftoversOfItsFolder) {
    enum class Kind { file, folder, link };
    // Expected rule: a leftover is removed only when it is an old plain file named with a dot, a
    // name part of 1 to 64 characters, ".tmp-" and exactly six letters or digits.
    const struct {
        std::string name;
        Kind kind;
        bool old;
        bool removed;
    } leftovers[] = {
        {".notes.md.tmp-AbC123", Kind::file, true, true},
        {".tasks.json.tmp-zz9Z00", Kind::file, true, true},                     // another file's leftover
        {".n" + std::string(63, 'n') + ".tmp-abcdef", Kind::file, true, true},  // the longest we make
        {".notes.md.tmp-XyZ789", Kind::file, false, false},                     // maybe a write going on now
        {".n" + std::string(64, 'n') + ".tmp-abcdef", Kind::file, true, false},
        {"notes.md.tmp-AbC123", Kind::file, true, false},
        {".notes.md.tmp-AbC12", Kind::file, true, false},
        {".notes.md.tmp-AbC12_", Kind::file, true, false},
        {".notes.md.tmp-AbC1234", Kind::file, true, false},
        {".tmp-AbC123", Kind::file, true, false},
        {".notes.md.lock", Kind::file, true, false},
        {".folder.tmp-AbC123", Kind::folder, true, false},
        {".link.tmp-AbC123", Kind::link, true, false},
    };
    const std::function<void(const testing::TempDir&)> writes[] = {
        [](const testing::TempDir& dir) { AtomicFile::write(dir / "notes.md", "new"); },
        [](const testing::TempDir& dir) { ASSERT_TRUE(AtomicFile::createExclusive(dir / "created.md", "new")); },
    };
    // 1,000,000 seconds after the epoch marks a leftover as old; a recent one may belong to a
    // write in progress and must stay.
    const timespec longAgo[2] = {{1'000'000, 0}, {1'000'000, 0}};
    for (const auto& write : writes) {
        testing::TempDir dir;
        // A matching old leftover in a subfolder must survive, because cleanup looks only in the
        // folder being written.
        dir.write("sub/.notes.md.tmp-AbC123", "elsewhere");
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "sub/.notes.md.tmp-AbC123").c_str(), longAgo, 0), 0);
        for (const auto& leftover : leftovers) {
            const auto path = dir / leftover.name;
            if (leftover.kind == Kind::file) dir.write(leftover.name, "left");
            if (leftover.kind == Kind::folder) fs::create_directory(path);
            if (leftover.kind == Kind::link) fs::create_symlink("notes.md", path);
            if (leftover.old) {
                // AT_SYMLINK_NOFOLLOW dates the link itself, not the notes.md it points to.
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
            }
        }

        write(dir);
        for (const auto& leftover : leftovers) {
            // symlink_status counts a link as present whatever its target, so a kept link is seen
            // even if its target is missing.
            EXPECT_NE(fs::exists(fs::symlink_status(dir / leftover.name)), leftover.removed) << leftover.name;
        }
        EXPECT_TRUE(fs::exists(dir / "sub/.notes.md.tmp-AbC123"));
    }
}

}  // namespace
}  // namespace tavlen
