/*
 * Drives ObsidianClient through a desktop made from ObsidianDesktop::unavailable() with single
 * hooks swapped for lambdas that record calls or return a preset choice, so URL building, note
 * picking and vault choice run without the application. Folder monitoring uses the live client on
 * real temporary folders and waits on the event stream with bounded timeouts. The failure helper
 * turns an ObsidianError into its code so that each test can compare codes directly.
 */
#include "base/Preferences.h"
#include "clients/ObsidianClient.h"
#include "clients/ObsidianError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives the code of an ObsidianError thrown by the operation, or nullopt when it returns. Any
// other exception type passes through to the test and fails it.
template <class Operation>
std::optional<ObsidianError::Code> failure(Operation operation) {
    try {
        operation();
    } catch (const ObsidianError& error) {
        return error.code();
    }
    return std::nullopt;
}

// Only the characters of the fourth case pass unchanged; &, =, +, #, ?, ; and % are
// percent-encoded so none can end or split the file value. Other text is encoded byte by byte as
// UTF-8, e.g. a space becomes %20 and the two CJK characters become six escapes.
TEST(ObsidianClientTest, OpenNoteEncodesTheNameSoThatItStaysOneQueryValue) {
    std::vector<std::string> opened;
    auto desktop = ObsidianDesktop::unavailable();
    // Instead of launching anything, the hook records each URL, so every call can be checked to
    // open exactly one.
    desktop.openUrl = [&](const std::string& url) { opened.push_back(url); };
    const auto client = ObsidianClient::live(desktop);
    struct Case {
        std::string note;
        std::string url;
    };
    const Case cases[] = {
        {"Projects/My Note.md", "obsidian://open?file=Projects/My%20Note.md"},
        {"R&D", "obsidian://open?file=R%26D"},
        {"a=b+c#d?e;f%g", "obsidian://open?file=a%3Db%2Bc%23d%3Fe%3Bf%25g"},
        {"-._~!$'()*,:@/", "obsidian://open?file=-._~!$'()*,:@/"},
        {"\u65E5\u8A18", "obsidian://open?file=%E6%97%A5%E8%A8%98"},
        {"", "obsidian://open?file="},
    };
    for (const auto& c : cases) {
        opened.clear();
        client.openNote(c.note);
        EXPECT_EQ(opened, std::vector<std::string>{c.url}) << c.note;
    }
    opened.clear();
    client.openNote(std::string("caf\xE9", 4));  // not UTF-8: nothing to open
    EXPECT_TRUE(opened.empty());
}

// The answer is the chosen path relative to the vault, compared by path components rather than by
// text prefix, so "/u/Notes Old" is outside "/u/Notes". A trailing slash on the vault makes no
// difference. A ".." that would lead out is not accepted, and neither is the vault itself. Every
// refusal fails with the same code as the user cancelling.
TEST(ObsidianClientTest, PickNoteAnswersPathsInsideTheVaultOnly) {
    std::optional<fs::path> chosen;
    fs::path shownAt;
    auto desktop = ObsidianDesktop::unavailable();
    desktop.chooseNote = [&](const fs::path& vault) {
        shownAt = vault;
        return chosen;
    };
    const auto client = ObsidianClient::live(desktop);
    struct Case {
        std::string vault;
        std::optional<fs::path> chosen;
        std::optional<std::string> answer;  // none: fails as cancelled
    };
    const Case cases[] = {
        {"/u/Notes", "/u/Notes/Daily/2024-05-01.md", "Daily/2024-05-01.md"},
        {"/u/Notes/", "/u/Notes/top.md", "top.md"},
        {"/u/Notes", "/u/Notes Old/a.md", std::nullopt},  // a sibling that only starts like the vault
        {"/u/Notes", "/u/NotesX.md", std::nullopt},
        {"/u/Notes", "/u/Notes/../Other/a.md", std::nullopt},
        {"/u/Notes", "/elsewhere/a.md", std::nullopt},
        {"/u/Notes", "/u/Notes", std::nullopt},
        {"/u/Notes", std::nullopt, std::nullopt},  // cancelled
    };
    for (const auto& c : cases) {
        chosen = c.chosen;
        if (c.answer) {
            EXPECT_EQ(client.pickNote(c.vault), *c.answer) << c.vault;
        } else {
            EXPECT_EQ(failure([&] { client.pickNote(c.vault); }), ObsidianError::Code::cancelled)
                << c.chosen.value_or("(cancelled)");
        }
        // The chooser is opened at the vault exactly as the caller gave it, trailing slash
        // included.
        EXPECT_EQ(shownAt, fs::path(c.vault));
    }
}

// The chosen folder is stored as a plain JSON string under "obsidian_vault_bookmark", and each new
// choice overwrites the last. A cancelled choice throws without touching it.
TEST(ObsidianClientTest, ChoosingTheVaultKeepsItsPathAsTheBookmark) {
    testing::ScopedXdgHome home;
    std::optional<fs::path> chosen;
    auto desktop = ObsidianDesktop::unavailable();
    desktop.chooseFolder = [&] { return chosen; };
    const auto client = ObsidianClient::live(desktop);
    const auto bookmark = [] { return Preferences::standard().value("obsidian_vault_bookmark"); };

    chosen = "/home/u/Vault";
    EXPECT_EQ(client.requestVaultAccess(), fs::path("/home/u/Vault"));
    EXPECT_EQ(bookmark(), nlohmann::json("/home/u/Vault"));
    chosen = "/home/u/Other Vault";
    EXPECT_EQ(client.requestVaultAccess(), fs::path("/home/u/Other Vault"));
    EXPECT_EQ(bookmark(), nlohmann::json("/home/u/Other Vault"));

    chosen.reset();
    EXPECT_EQ(failure([&] { client.requestVaultAccess(); }), ObsidianError::Code::cancelled);
    // A path the preferences cannot hold as text is a failure, not a garbled bookmark.
    chosen = fs::path(std::string("/home/u/caf\xE9", 12));
    // The failing path throws std::system_error rather than an ObsidianError, and the check below
    // shows the earlier bookmark is kept.
    EXPECT_THROW(client.requestVaultAccess(), std::system_error);
    EXPECT_EQ(bookmark(), nlohmann::json("/home/u/Other Vault"));
}

// With no hooks set, both choosers fail as unavailable, and openNote returns quietly without
// throwing.
TEST(ObsidianClientTest, WithoutADesktopTheChoosersFailAndOpeningDoesNothing) {
    const auto client = ObsidianClient::liveValue();
    EXPECT_EQ(failure([&] { client.pickNote("/u/Notes"); }), ObsidianError::Code::unavailable);
    EXPECT_EQ(failure([&] { client.requestVaultAccess(); }), ObsidianError::Code::unavailable);
    client.openNote("R&D");
}

// next(timeout) is true when an event arrived in time. The 0 ms loop drains any further events one
// change produced, such as the two sides of a rename, so the wait for the next change starts from
// an empty buffer.
TEST(ObsidianClientTest, MonitorVaultReportsChangesOfTheFolderButNotOfItsSubfolders) {
    testing::TempDir vault;
    vault.write("sub/keep.md", "x");
    vault.write("doomed.md", "x");
    vault.write("moving.md", "x");
    const auto stream = ObsidianClient::liveValue().monitorVault(vault.path());
    ASSERT_FALSE(stream->isFinished());

    // Each change directly in the folder is seen.
    const std::vector<std::function<void()>> changes = {
        [&] { vault.write("created.md", "x"); },
        [&] { fs::rename(vault / "moving.md", vault / "moved.md"); },
        [&] { fs::remove(vault / "doomed.md"); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_TRUE(stream->next(30s)) << "change " << i;
        while (stream->next(0ms)) {
        }
    }

    // Changes inside a subfolder are not. Events keep their order, so an inner one would
    // come before the marker's single event (a new folder gives exactly one).
    vault.write("sub/inner.md", "x");
    // Removing a file inside the subfolder is the second inner change; both must go unreported.
    fs::remove(vault / "sub/keep.md");
    fs::create_directory(vault / "marker");
    // This wait returns on the first event queued. Were the inner changes reported, it would
    // return on one of them and leave the marker's event still buffered.
    ASSERT_TRUE(stream->next(30s));
    // A nonzero count here would mean a subfolder change was reported ahead of the marker.
    EXPECT_EQ(stream->buffered(), 0u);

    // After cancel the stream is finished, and next() answers false at once instead of waiting.
    stream->cancel();
    EXPECT_TRUE(stream->isFinished());
    EXPECT_FALSE(stream->next());
}

// Renaming and then deleting the watched folder itself each yield an event, and the stream stays
// open after both.
TEST(ObsidianClientTest, MonitorVaultReportsTheVaultRenamedAndDeletedAndGoesOn) {
    testing::TempDir root;
    fs::create_directory(root / "Vault");
    const auto stream = ObsidianClient::liveValue().monitorVault(root / "Vault");
    ASSERT_FALSE(stream->isFinished());
    fs::rename(root / "Vault", root / "Renamed");
    EXPECT_TRUE(stream->next(30s));
    EXPECT_FALSE(stream->isFinished());
    fs::remove(root / "Renamed");
    EXPECT_TRUE(stream->next(30s));
    EXPECT_FALSE(stream->isFinished());
    stream->cancel();
}

// A missing path and a regular file both give a stream that is finished from the start. The test
// client's stream yields nothing.
TEST(ObsidianClientTest, MonitoringAFolderThatCannotBeWatchedFinishesAtOnce) {
    testing::TempDir root;
    const auto file = root.write("note.md", "x");
    for (const auto& folder : {root / "missing", file}) {
        const auto stream = ObsidianClient::liveValue().monitorVault(folder);
        EXPECT_TRUE(stream->isFinished());
        EXPECT_FALSE(stream->next());  // returns at once
    }
    EXPECT_FALSE(ObsidianClient::testValue().monitorVault(root.path())->next());
}

}  // namespace
}  // namespace tavlen
