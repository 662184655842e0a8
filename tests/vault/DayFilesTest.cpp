/*
 * Tests DayFiles::modifiedOn, which lists the files of a vault modified on a given local day, and
 * ContentCut. The fixture makes a vault and a sibling folder outside it under one temporary root.
 * file() writes files with a chosen modification time in Berlin local time, and list() asks for a
 * day by any instant of it. The cases cover which files count: types, extension case, hidden
 * names, folders and links. They also check that results come newest first with ties in walk
 * order, and how contents are read, declined or cut.
 */
#include "vault/DayFiles.h"

#include "clients/VaultTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using FileType = ObsidianFileInfo::FileType;
using Extensions = DayFiles::Extensions;

class DayFilesTest : public ::testing::Test {
protected:
    DayFilesTest() {
        fs::create_directories(vault);
        fs::create_directories(outside);
    }

    // Builds instants of one fixed month in Berlin local time; the dereference assumes that the
    // local time exists.
    Date at(unsigned day, int hour, int minute = 0, int second = 0) const {
        return *berlin.date(2025, 3, day, hour, minute, second);
    }
    fs::path file(const std::string& relative, const std::string& content, Date modified) const {
        const auto path = root.write("vault/" + relative, content);
        // EXPECT rather than ASSERT, so a failed time stamp is reported and the case still runs.
        EXPECT_TRUE(testing::setModified(path, modified)) << relative;
        return path;
    }
    std::optional<std::vector<ObsidianFileInfo>> list(Date day, const DayFiles::Options& options) const {
        return DayFiles::modifiedOn(vault, day, berlin, options);
    }
    static std::vector<std::string> paths(const std::optional<std::vector<ObsidianFileInfo>>& files) {
        std::vector<std::string> result;
        // A missing listing counts as empty here; tests that must tell none from empty compare the
        // optional itself.
        for (const auto& f : files.value_or(std::vector<ObsidianFileInfo>{})) result.push_back(f.relativePath);
        return result;
    }

    // A canvas reader that shows what it was given, and declines a canvas that is no JSON.
    static std::optional<std::string> canvasReader(std::string_view text) {
        // Declines any text that does not start with "{", such as "not json", which leaves that
        // canvas without content.
        if (!text.starts_with("{")) return std::nullopt;
        // The size shows what the reader was given: "{" plus ten x plus "}" is 12 bytes, so the
        // answer is "canvas of 12 bytes".
        return "canvas of " + std::to_string(text.size()) + " bytes";
    }

    const LocalCalendar berlin = *LocalCalendar::named("Europe/Berlin");
    testing::TempDir root;
    fs::path vault = root / "vault";
    fs::path outside = root / "outside";
};

TEST_F(DayFilesTest, SelectsTheDaysFilesOfTheAskedTypesNewestFirst) {
    file("start.md", "first instant", at(14, 0));
    file("Folder.md/inner.md", "in a folder named like a note", at(14, 9));
    // A folder named like a note and dated on the day is never listed; only the note inside it is.
    ASSERT_TRUE(testing::setModified(vault / "Folder.md", at(14, 9, 30)));
    file("Upper.MD", "upper-case extension", at(14, 10));
    file("board.canvas", "{}", at(14, 11));
    file("Board.CANVAS", "{}", at(14, 11, 30));
    // The day runs from local midnight up to and including 23:59:59: this file is in, the next two
    // are out.
    file("last.md", "last instant", at(14, 23, 59, 59));
    file("next.md", "the next day", at(15, 0));
    file("before.md", "the day before", at(13, 23, 59, 59));
    // A hidden file, a file in a hidden folder and a .txt file are never listed, whatever the
    // options.
    file(".hidden.md", "hidden", at(14, 14));
    file(".obsidian/workspace.md", "hidden folder", at(14, 14));
    file("notes.txt", "no note", at(14, 14));
    // A link to a note of the vault is listed; one leading out is not, nor what its folder holds.
    file("target.md", "linked", at(14, 12));
    // A link to a note of the vault is listed under the link's own name.
    fs::create_symlink(vault / "target.md", vault / "link.md");
    EXPECT_TRUE(testing::setModified(root.write("outside/secret.md", "secret"), at(14, 13)));
    // A link to a file outside the vault is left out, and so is a linked folder and everything it
    // holds.
    fs::create_symlink(outside / "secret.md", vault / "leak.md");
    fs::create_directory_symlink(outside, vault / "out");

    const std::vector<FileType> both{FileType::markdown, FileType::canvas};
    const struct {
        std::vector<FileType> types;
        Extensions extensions;
        std::vector<std::string> paths;
    } cases[] = {
        {both,
         Extensions::anyCase,
         {"last.md", "link.md", "target.md", "Board.CANVAS", "board.canvas", "Upper.MD", "Folder.md/inner.md",
          "start.md"}},
        {both,
         Extensions::exact,
         {"last.md", "link.md", "target.md", "board.canvas", "Folder.md/inner.md", "start.md"}},
        {{FileType::canvas}, Extensions::anyCase, {"Board.CANVAS", "board.canvas"}},
        {{FileType::markdown},
         Extensions::exact,
         {"last.md", "link.md", "target.md", "Folder.md/inner.md", "start.md"}},
        {{}, Extensions::anyCase, {}},
    };
    for (const auto& c : cases) {
        DayFiles::Options options;
        options.types = c.types;
        options.extensions = c.extensions;
        // 15:00 picks the whole day, including files modified before and after that hour.
        const auto files = list(at(14, 15), options);
        ASSERT_TRUE(files);
        EXPECT_TRUE(std::is_sorted(files->begin(), files->end(), [](const auto& a, const auto& b) {
            return a.modificationDate > b.modificationDate;
        }));
        // A link and its target share a date and so keep the walk's order; compare them as a set.
        auto got = paths(files);
        auto want = c.paths;
        EXPECT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // Content stays unset unless includeContent is set.
        for (const auto& f : *files) EXPECT_EQ(f.content, std::nullopt) << f.relativePath;
    }
}

TEST_F(DayFilesTest, EqualDatesKeepTheWalkOrder) {
    // Five notes share one minute and are written out of alphabetical order.
    for (const auto* name : {"c.md", "a.md", "e.md", "b.md", "d.md"}) file(name, "x", at(14, 9));
    file("new.md", "x", at(14, 10));
    std::vector<std::string> walkOrder{"new.md"};
    // Builds the expected order from directory_iterator: the newer note first, then the rest as
    // the directory walk yields them.
    for (const auto& entry : fs::directory_iterator(vault)) {
        if (entry.path().filename() != "new.md") walkOrder.push_back(entry.path().filename().string());
    }
    DayFiles::Options options;
    options.types = {FileType::markdown};
    EXPECT_EQ(paths(list(at(14, 12), options)), walkOrder);
}

TEST_F(DayFilesTest, ContentIsTheTextOrTheCanvasReadersAnswerCutAsAsked) {
    const std::string exact(10, 'x');
    file("exact.md", exact, at(14, 1));
    // A three-byte character and ten x make 11 characters in 13 bytes.
    file("long.md", "\xE3\x81\x82" + exact, at(14, 2));  // 11 characters
    file("board.canvas", "{" + exact + "}", at(14, 3));
    file("broken.canvas", "not json", at(14, 4));
    // A Latin-1 byte that is not valid UTF-8; this note's content is expected to be unset.
    file("latin1.md", "caf\xE9", at(14, 5));
    // 64 bytes, more than the read limit of 32 in the last case, where its content becomes unset.
    file("large.md", std::string(64, 'y'), at(14, 6));
    file("unreadable.md", "secret", at(14, 7));
    fs::permissions(vault / "unreadable.md", fs::perms::none);
    // When the process can still read the file, its content cannot be expected to be unset, so the
    // loop skips it.
    const bool canReadAnyway = ::access((vault / "unreadable.md").c_str(), R_OK) == 0;  // running as root

    const struct {
        const char* what;
        std::optional<ContentCut> cut;
        std::size_t readLimit;
        std::vector<std::optional<std::string>> contents;  // newest first
    } cases[] = {
        {"whole",
         std::nullopt,
         AtomicFile::defaultReadLimit,
         {std::nullopt, std::string(64, 'y'), std::nullopt, std::nullopt, "canvas of 12 bytes", "\xE3\x81\x82" + exact,
          exact}},
        {"cut at ten",
         ContentCut{10, "<cut>"},
         AtomicFile::defaultReadLimit,
         {std::nullopt, std::string(10, 'y') + "<cut>", std::nullopt, std::nullopt, "canvas of <cut>",
          "\xE3\x81\x82" + std::string(9, 'x') + "<cut>", exact}},
        {"read limit",
         std::nullopt,
         32,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "canvas of 12 bytes", "\xE3\x81\x82" + exact, exact}},
    };
    // Newest first, the rows are unreadable, large, latin1, broken, board, long and exact. "cut at
    // ten" cuts the reader's answer to "canvas of " and the 11-character note after nine x. Notes
    // of exactly ten characters stay whole, with no marker.
    for (const auto& c : cases) {
        DayFiles::Options options;
        options.types = {FileType::markdown, FileType::canvas};
        options.includeContent = true;
        options.canvasContent = canvasReader;
        options.cut = c.cut;
        options.readLimit = c.readLimit;
        const auto files = list(at(14, 12), options);
        ASSERT_TRUE(files) << c.what;
        // ASSERT because the loop below indexes both vectors by the same position.
        ASSERT_EQ(files->size(), c.contents.size()) << c.what;
        for (std::size_t i = 0; i < files->size(); ++i) {
            if (canReadAnyway && (*files)[i].relativePath == "unreadable.md") continue;
            EXPECT_EQ((*files)[i].content, c.contents[i]) << c.what << ": " << (*files)[i].relativePath;
        }
    }
    // Restores the rights so that the temporary root can be removed.
    fs::permissions(vault / "unreadable.md", fs::perms::owner_all);
}

TEST_F(DayFilesTest, AVaultThatCannotBeWalkedGivesNone) {
    DayFiles::Options options;
    options.types = {FileType::markdown};
    file("note.md", "x", at(14, 9));
    EXPECT_EQ(paths(DayFiles::modifiedOn(vault, at(14, 9), berlin, options)), std::vector<std::string>{"note.md"});
    // A vault that does not exist gives none, not an empty list.
    EXPECT_EQ(DayFiles::modifiedOn(root / "missing", at(14, 9), berlin, options), std::nullopt);
    // A relative vault path gives none even when it names the existing vault.
    EXPECT_EQ(DayFiles::modifiedOn(fs::relative(vault), at(14, 9), berlin, options), std::nullopt);
}

TEST(ContentCut, KeepsTextsUpToTheLimitWholeAndCutsByCharacters) {
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"abcd", "abc…"},
        // "é" written as e and a combining accent is one character.
        {"e\xCC\x81"
         "bc",
         "e\xCC\x81"
         "bc"},
        {"e\xCC\x81"
         "bcd",
         "e\xCC\x81"
         "bc…"},
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86…"},
    };
    // With a limit of 3 and the marker "…", the marker is added only when text is cut. "e" with a
    // combining accent counts as one character, so "e\xCC\x81bc" is three characters and stays
    // whole. Four kana keep three plus the marker.
    const ContentCut cut{3, "…"};
    for (const auto& c : cases) EXPECT_EQ(cut.applied(c.text), c.result) << c.text;
}

}  // namespace
}  // namespace tavlen
