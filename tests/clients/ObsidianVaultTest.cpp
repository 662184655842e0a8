/*
 * Exercises ObsidianVault's static functions on real temporary folders: finding and reading notes,
 * whole and merging writes, refusal of paths that leave the vault, and listing the files of one
 * day. VaultTestSupport sets modification times and the zone, and ScopedFileSizeLimit makes writes
 * fail as on a full disk. Counting folder entries after each write shows that no temporary file is
 * left beside the note.
 */
#include "base/LocalCalendar.h"
#include "clients/ObsidianError.h"
#include "clients/ObsidianVault.h"
#include "clients/VaultTestSupport.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using testing::setModified;
using testing::TempDir;
using FileType = ObsidianFileInfo::FileType;

// Counts the direct entries of a folder, hidden ones and links included, without descending into
// subfolders.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Among equal names the newest visible note wins: "Daily" gives b/Daily.md (time 2000) over
// a/Daily.md (1000), and the .hidden copy (3000) is never considered. A name with folders must
// match whole trailing folders, so "b/c" finds a/b/c.md but not xb/c.md. Upper-case extensions and
// notes reached through a linked folder are not found.
TEST(ObsidianVaultTest, FindNoteMatchesNamesAnywhereAndPathsByTheirLastFolders) {
    TempDir vault;
    TempDir outside;
    setModified(vault.write("a/Daily.md", "older"), Date(1000));
    setModified(vault.write("b/Daily.md", "newer"), Date(2000));
    setModified(vault.write(".hidden/Daily.md", "newest, but hidden"), Date(3000));
    vault.write(".obsidian/secret.md", "hidden folder");
    vault.write("Note.MD", "upper-case extension");
    vault.write("xb/c.md", "ends with the text, not at a folder");
    vault.write("a/b/c.md", "ends with the folder and name");
    vault.write("notes/\u304C.md", "precomposed ga");
    outside.write("Outside.md", "beyond a link");
    fs::create_directory_symlink(outside.path(), vault / "linked");

    struct Case {
        std::string name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Daily", "b/Daily.md"},
        {"Daily.md", "b/Daily.md"},
        {"/Daily", std::nullopt},  // one piece, but never equal to a file name
        {"a/Daily", "a/Daily.md"},
        {"b/c", "a/b/c.md"},
        {"b/c.md", "a/b/c.md"},
        {"xb/c", "xb/c.md"},
        {"secret", std::nullopt},
        {"Note", std::nullopt},
        {"\u304B\u3099", "notes/\u304C.md"},  // decomposed ga finds the precomposed name
        {"Outside", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ObsidianVault::findNote(vault.path(), c.name), c.expected) << c.name;
    // A missing vault or one given as a relative path gives no match rather than an error.
    // readNote on the relative path throws instead.
    EXPECT_EQ(ObsidianVault::findNote(vault / "no-such-folder", "Daily"), std::nullopt);
    // A vault named relative to the working folder is no vault.
    EXPECT_EQ(ObsidianVault::findNote(fs::relative(vault.path()), "Daily"), std::nullopt);
    EXPECT_THROW(ObsidianVault::readNote(fs::relative(vault.path()), "b/Daily.md"), std::system_error);
}

// Missing files, folders, text that is not UTF-8 and a named pipe all fail with the file system's
// error rather than giving partial or empty text.
TEST(ObsidianVaultTest, ReadNoteGivesTheWholeTextOrTheFileSystemsError) {
    TempDir vault;
    vault.write("Projects/tavlen.md", "line one\nline two\n");
    vault.write("broken.md", std::string("caf\xE9", 4));
    fs::create_directory(vault / "folder.md");
    EXPECT_EQ(ObsidianVault::readNote(vault.path(), "Projects/tavlen.md"), "line one\nline two\n");
    const testing::Fifo fifo(vault / "pipe.md");
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] {
        for (const std::string path : {"missing.md", "folder.md", "broken.md", "pipe.md"}) {
            EXPECT_THROW(ObsidianVault::readNote(vault.path(), path), std::system_error) << path;
        }
    }));
}

// A merge happens only when the note changed since lastKnown. What the content adds beyond
// lastKnown is appended on a new line: existing "A\nB", lastKnown "A" and content "A\nC" or "AC"
// both give "A\nB\nC". Content that does not begin with lastKnown is appended whole after a "---"
// line. Without a file, or with no or empty lastKnown, the content simply replaces the note.
TEST(ObsidianVaultTest, MergeWriteAddsOnlyWhatIsNewToANoteChangedSinceTheCallerSawIt) {
    struct Row {
        std::optional<std::string> existing;  // none: no file
        std::optional<std::string> lastKnown;
        std::string content;
        std::string expected;
    };
    const Row rows[] = {
        {std::nullopt, "anything", "C", "C"},
        {"E", "E", "C", "C"},
        {"A\nB", "A", "A\nC", "A\nB\nC"},
        {"A\nB", "A", "AC", "A\nB\nC"},
        {"A\nB", "A", "X", "A\nB\n---\nX"},
        {"A\nB", "A", "A", "A\nB"},  // nothing new: the note stays as it is
        // Without a last known text the content came from the note: it replaces it.
        {"E", std::nullopt, "C", "C"},
        {"E", "", "C", "C"},
        {"E", std::nullopt, "E\nC", "E\nC"},
        {"", std::nullopt, "C", "C"},
        // Canonically equivalent texts are equal: decomposed ga is the note's precomposed ga.
        {"\u304C", "\u304B\u3099", "C", "C"},
        {"\u304C\nB", "\u304B\u3099", "\u304C\nC", "\u304C\nB\nC"},
    };
    for (const auto& row : rows) {
        TempDir vault;
        if (row.existing) vault.write("Daily/note.md", *row.existing);
        // The folder is made whether or not a note was written, because writes never create
        // folders (see the missing/x.md case below).
        fs::create_directories(vault / "Daily");
        ObsidianVault::writeNoteWithMerge(vault.path(), "Daily/note.md", row.content, row.lastKnown);
        EXPECT_EQ(vault.read("Daily/note.md"), row.expected)
            << "existing " << row.existing.value_or("(none)") << ", last known " << row.lastKnown.value_or("(none)")
            << ", content " << row.content;
        // A single entry means the write left no temporary file in the folder.
        EXPECT_EQ(entriesIn(vault / "Daily"), 1u);
    }
}

// Makes every write beyond `bytes` fail as on a full disk (even for root) while it lives.
class ScopedFileSizeLimit {
public:
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it back.
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of ending
    // the process.
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The saved limit is restored before the signal handler, so the limit is back in force before
    // that signal can end the process again.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    // previous_ holds both the soft and hard limit as they were; previousSignal_ holds the SIGXFSZ
    // handler to put back.
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

// 4096 bytes cannot fit under a 64-byte limit. The merge appends everything after "old", so it
// must write past the limit as well. The final counts show the root holds only Daily and
// latin1.md.
TEST(ObsidianVaultTest, AnInterruptedWriteLeavesTheOldNoteAsItWas) {
    TempDir vault;
    vault.write("Daily/note.md", "old");
    const std::string notUtf8("caf\xE9", 4);
    vault.write("latin1.md", notUtf8);
    const std::string longContent(4096, 'x');
    {
        ScopedFileSizeLimit full(64);
        EXPECT_THROW(ObsidianVault::writeNote(vault.path(), "Daily/note.md", longContent), std::system_error);
        EXPECT_THROW(ObsidianVault::writeNoteWithMerge(vault.path(), "Daily/note.md", "old" + longContent, "old"),
                     std::system_error);
    }
    // A note that is not UTF-8 cannot be merged into, and is left byte for byte as it was.
    EXPECT_THROW(ObsidianVault::writeNoteWithMerge(vault.path(), "latin1.md", "new", "old"), std::system_error);
    // Folders are the caller's to make.
    EXPECT_THROW(ObsidianVault::writeNote(vault.path(), "missing/x.md", "new"), std::system_error);

    EXPECT_EQ(vault.read("Daily/note.md"), "old");
    EXPECT_EQ(vault.read("latin1.md"), notUtf8);
    EXPECT_EQ(entriesIn(vault / "Daily"), 1u);  // no temporary file left behind
    EXPECT_EQ(entriesIn(vault.path()), 2u);
}

// The shorter text must replace the whole file with no tail of the old text left, and the 0600
// mode must survive the write. A missing note is created.
TEST(ObsidianVaultTest, WriteNoteReplacesWholeAndKeepsThePermissions) {
    TempDir vault;
    const auto note = vault.write("private.md", "a much longer old text");
    fs::permissions(note, fs::perms(0600));
    ObsidianVault::writeNote(vault.path(), "private.md", "short");
    ObsidianVault::writeNote(vault.path(), "created.md", "fresh");
    EXPECT_EQ(vault.read("private.md"), "short");
    EXPECT_EQ(fs::status(note).permissions(), fs::perms(0600));
    EXPECT_EQ(vault.read("created.md"), "fresh");
}

// Writing through a link inside the vault changes the target. The link keeps its relative target
// text and the target keeps its 0640 mode, for both whole and merging writes.
TEST(ObsidianVaultTest, ANoteLinkedInsideTheVaultIsWrittenWhereItLeadsAndStaysALink) {
    TempDir vault;
    const auto real = vault.write("Real/n.md", "old");
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink("Real/n.md", vault / "alias.md");
    ObsidianVault::writeNote(vault.path(), "alias.md", "written");
    EXPECT_EQ(vault.read("Real/n.md"), "written");
    ObsidianVault::writeNoteWithMerge(vault.path(), "alias.md", "merged", "written");
    EXPECT_EQ(vault.read("Real/n.md"), "merged");
    EXPECT_TRUE(fs::is_symlink(vault / "alias.md"));
    EXPECT_EQ(fs::read_symlink(vault / "alias.md"), "Real/n.md");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
}

// Each path leaves the vault in a different way: through a parent, as an absolute path, through
// ".." after a subfolder, through a linked folder, into a sibling whose name starts like the
// vault, or as the empty path.
TEST(ObsidianVaultTest, NotePathsThatLeaveTheVaultAreRefused) {
    TempDir root;
    const auto vault = root / "Notes";
    root.write("Notes/inside.md", "inside");
    root.write("outside.md", "outside");
    root.write("Notes Old/a.md", "sibling");
    fs::create_directory_symlink(root.path(), vault / "escape");
    const std::string paths[] = {"../outside.md",        (root / "outside.md").string(),
                                 "sub/../../outside.md", "escape/outside.md",
                                 "../Notes Old/a.md",    ""};
    for (const auto& path : paths) {
        // True only for an ObsidianError with the outsideVault code. Returning normally gives
        // false, and any other exception reaches the test and fails it.
        const auto refused = [&](auto operation) {
            try {
                operation();
            } catch (const ObsidianError& error) {
                return error.code() == ObsidianError::Code::outsideVault;
            }
            return false;
        };
        EXPECT_TRUE(refused([&] { ObsidianVault::readNote(vault, path); })) << path;
        EXPECT_TRUE(refused([&] { ObsidianVault::writeNote(vault, path, "x"); })) << path;
        EXPECT_TRUE(refused([&] { ObsidianVault::writeNoteWithMerge(vault, path, "x", "y"); })) << path;
    }
    EXPECT_EQ(root.read("outside.md"), "outside");
    EXPECT_EQ(root.read("Notes Old/a.md"), "sibling");
    // Nothing was created or changed: the root still holds Notes, outside.md and Notes Old, and
    // the vault inside.md and the escape link.
    EXPECT_EQ(entriesIn(root.path()), 3u);
    EXPECT_EQ(entriesIn(vault), 2u);
}

// Members start in declaration order, so the zone is set before LocalCalendar::current() is
// called. Declaring the calendar first would capture the machine's zone.
class FilesOfADayTest : public ::testing::Test {
protected:
    testing::ScopedZone zone{"Europe/Berlin"};
    LocalCalendar berlin = LocalCalendar::current();
    TempDir vault;

    // Builds a moment in March 2025 in Berlin; dereferencing assumes the calendar accepts the time
    // given.
    Date at(unsigned day, int hour, int minute = 0, int second = 0) const {
        return *berlin.date(2025, 3, day, hour, minute, second);
    }
    // A failed ASSERT here leaves only this helper, so the test goes on; the streamed path names
    // the file.
    void file(const std::string& relative, const std::string& content, Date modified) const {
        ASSERT_TRUE(setModified(vault.write(relative, content), modified)) << relative;
    }
    static std::vector<std::string> paths(const std::vector<ObsidianFileInfo>& files) {
        std::vector<std::string> result;
        for (const auto& f : files) result.push_back(f.relativePath);
        return result;
    }
};

// The given moment only picks the day: every file from 00:00 to 23:59:59 on the 14th is listed
// newest first, while 23:59:59 the day before and 00:00 the day after are not. Unlike findNote, an
// upper-case .MD is listed. Hidden files and folders, other extensions and the folder named
// Folder.md are skipped, though the note inside that folder is listed.
TEST_F(FilesOfADayTest, ListsTheDaysNotesAndCanvasesNewestFirstWithTheirText) {
    file("start.md", "first thing", at(14, 0));
    file("Folder.md/inner.md", "in a folder named like a note", at(14, 9));
    ASSERT_TRUE(setModified(vault / "Folder.md", at(14, 9, 30)));
    file("Upper.MD", "upper-case extension", at(14, 10));
    file("board.canvas",
         R"({"nodes":[{"id":"1","type":"text","text":"A","x":0,"y":0,"width":1,"height":1},)"
         R"({"id":"2","type":"file","file":"start.md"},{"id":"3","type":"text","text":""},)"
         R"({"id":"4","type":"text","text":"B"}],"edges":[]})",
         at(14, 11));
    file("broken.canvas", "{not json", at(14, 12));
    file("latin1.md", std::string("caf\xE9", 4), at(14, 13));
    file("last.md", "just before midnight", at(14, 23, 59, 59));
    file("next.md", "the next day", at(15, 0));
    file("before.md", "the day before", at(13, 23, 59, 59));
    file(".hidden.md", "hidden", at(14, 14));
    file(".obsidian/workspace.md", "hidden folder", at(14, 14));
    file("notes.txt", "not a note", at(14, 14));

    const auto both =
        ObsidianVault::listFilesByDate(vault.path(), at(14, 15), berlin, {FileType::markdown, FileType::canvas}, true);
    EXPECT_EQ(paths(both), (std::vector<std::string>{"last.md", "latin1.md", "broken.canvas", "board.canvas",
                                                     "Upper.MD", "Folder.md/inner.md", "start.md"}));
    ASSERT_EQ(both.size(), 7u);
    EXPECT_EQ(both[0].content, "just before midnight");
    // A broken canvas is listed with empty text; a note that is not UTF-8 is listed with no
    // content.
    EXPECT_EQ(both[1].content, std::nullopt);  // not UTF-8, still listed
    EXPECT_EQ(both[2].content, "");
    EXPECT_EQ(both[2].fileType, FileType::canvas);
    EXPECT_EQ(both[3].content, "A\n\nB");
    EXPECT_EQ(both[4].fileType, FileType::markdown);
    EXPECT_EQ(both[6].modificationDate, at(14, 0));

    // When the last argument is false, no content is read for any entry.
    const auto notes = ObsidianVault::listFilesByDate(vault.path(), at(14, 0), berlin, {FileType::markdown}, false);
    EXPECT_EQ(paths(notes),
              (std::vector<std::string>{"last.md", "latin1.md", "Upper.MD", "Folder.md/inner.md", "start.md"}));
    for (const auto& note : notes) EXPECT_EQ(note.content, std::nullopt);
    EXPECT_EQ(paths(ObsidianVault::listFilesByDate(vault.path(), at(14, 8), berlin, {FileType::canvas}, false)),
              (std::vector<std::string>{"broken.canvas", "board.canvas"}));
    // An empty type set, a missing vault and a relative vault all give an empty list instead of an
    // error.
    EXPECT_TRUE(ObsidianVault::listFilesByDate(vault.path(), at(14, 8), berlin, {}, true).empty());
    EXPECT_TRUE(
        ObsidianVault::listFilesByDate(vault / "missing", at(14, 8), berlin, {FileType::markdown}, true).empty());
    EXPECT_TRUE(
        ObsidianVault::listFilesByDate(fs::relative(vault.path()), at(14, 8), berlin, {FileType::markdown}, true)
            .empty());
}

TEST_F(FilesOfADayTest, TheDayFollowsTheCalendarAcrossADaylightSavingChange) {
    // 30 March 2025 lasts 23 hours in Berlin.
    const Date start = at(30, 0);
    // The day is bounded by calendar midnights, not by 24 hours: start + 82799 s is still the
    // 30th, and start + 82800 s is already the 31st.
    file("first.md", "x", start);
    file("last.md", "x", start + (23 * 3600 - 1));
    file("next.md", "x", start + 23 * 3600);
    EXPECT_EQ(paths(ObsidianVault::listFilesByDate(vault.path(), at(30, 12), berlin, {FileType::markdown}, false)),
              (std::vector<std::string>{"last.md", "first.md"}));
}

// Files with the same time keep the order a plain directory walk gives, so sorting by date must be
// stable.
TEST_F(FilesOfADayTest, FilesOfTheSameDateKeepTheirWalkOrder) {
    for (const auto* name : {"one.md", "two.md", "three.md", "four.md"}) file(name, "x", at(14, 9));
    std::vector<std::string> walkOrder;
    for (const auto& entry : fs::directory_iterator(vault.path()))
        walkOrder.push_back(entry.path().filename().string());
    EXPECT_EQ(paths(ObsidianVault::listFilesByDate(vault.path(), at(14, 9), berlin, {FileType::markdown}, false)),
              walkOrder);
}

}  // namespace
}  // namespace tavlen
