/*
 * Tests the two ways of setting a file aside. keepUnreadableFileAside follows any links from the
 * given path and moves the file they lead to onto a numbered name beside itself. keepCopyAside
 * writes given content to such a name and leaves the file in place. Each case builds a tree in a
 * fresh temporary folder, calls the function with standard error captured, and compares snapshot()
 * of the whole tree with what should remain.
 */
#include "base/KeepAside.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Everything below `root`: links with where they lead, files with their content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // A sorted map, so trees compare regardless of the order the iterator visits them. Folders get
    // no entry, which is why the empty case expects nothing even though data/ exists.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto relative = entry.path().lexically_relative(root).string();
        // Tested before is_regular_file, which follows links and would record a link to a file as
        // that file's content.
        if (entry.is_symlink()) {
            entries[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            std::ostringstream content;
            content << in.rdbuf();
            entries[relative] = content.str();
        }
    }
    return entries;
}

// The file is moved where a write would land: behind a link, the link stays and the file
// it leads to is kept beside itself.
TEST(KeepAsideTest, KeepsAsideTheFileALinkLeadsToAndLeavesTheLink) {
    struct Case {
        const char* what;
        std::function<void(const testing::TempDir&)> make;
        std::optional<std::string> keptAs;  // relative to the folder; none: nothing moved
        std::map<std::string, std::string> after;
    };
    // Link targets are stored as given, so relative ones resolve from the link's own folder, as
    // ../synced/tasks.json does from data/.
    const auto link = [](const testing::TempDir& root, const std::string& at, const std::string& leadsTo) {
        fs::create_directories((root / at).parent_path());
        fs::create_symlink(leadsTo, root / at);
    };
    // The numbered suffix starts at 1 and skips names already taken, so the earlier .unreadable-1
    // pushes the chained-link case to -2. Dangling links, circular links and a missing file all
    // move nothing.
    const Case cases[] = {
        {"a file", [](const auto& root) { root.write("data/tasks.json", "[1,"); }, "data/tasks.json.unreadable-1",
         {{"data/tasks.json.unreadable-1", "[1,"}}},
        {"a relative link",
         [&](const auto& root) {
             root.write("synced/tasks.json", "[1,");
             link(root, "data/tasks.json", "../synced/tasks.json");
         },
         "synced/tasks.json.unreadable-1",
         {{"data/tasks.json", "-> ../synced/tasks.json"}, {"synced/tasks.json.unreadable-1", "[1,"}}},
        {"a link to a link, beside an earlier kept file",
         [&](const auto& root) {
             root.write("synced/real.json", "[1,");
             root.write("synced/real.json.unreadable-1", "earlier");
             link(root, "synced/tasks.json", "real.json");
             link(root, "data/tasks.json", "../synced/tasks.json");
         },
         "synced/real.json.unreadable-2",
         {{"data/tasks.json", "-> ../synced/tasks.json"},
          {"synced/tasks.json", "-> real.json"},
          {"synced/real.json.unreadable-1", "earlier"},
          {"synced/real.json.unreadable-2", "[1,"}}},
        {"a dangling link", [&](const auto& root) { link(root, "data/tasks.json", "../synced/gone.json"); },
         std::nullopt, {{"data/tasks.json", "-> ../synced/gone.json"}}},
        {"a circle of links",
         [&](const auto& root) {
             link(root, "data/tasks.json", "other.json");
             link(root, "data/other.json", "tasks.json");
         },
         std::nullopt, {{"data/tasks.json", "-> other.json"}, {"data/other.json", "-> tasks.json"}}},
        {"nothing", [](const auto&) {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so kept files from one case cannot take another case's numbers.
        testing::TempDir root;
        fs::create_directories(root / "data");
        c.make(root);
        ::testing::internal::CaptureStderr();
        const auto kept = keepUnreadableFileAside(root / "data/tasks.json");
        ::testing::internal::GetCapturedStderr();
        // The path as the links lead there, such as "data/../synced/...".
        EXPECT_EQ(kept.has_value(), c.keptAs.has_value());
        if (kept && c.keptAs) {
            // fs::equivalent compares the files themselves, whatever links the returned path
            // passes through.
            EXPECT_TRUE(fs::equivalent(*kept, root / *c.keptAs)) << *kept;
        }
        EXPECT_EQ(snapshot(root.path()), c.after);
    }
}

// A copy goes beside the file a link leads to, never over an earlier one, owner-only, and
// the file itself stays where readers look for it.
TEST(KeepAsideTest, ACopyIsWrittenBesideTheFileALinkLeadsToAndTheFileStays) {
    testing::TempDir root;
    // conflict-1 is already taken, so the copy must land at conflict-2. The message on standard
    // error has to name it, and its permissions must be owner read and write only.
    root.write("synced/tasks.json", "[1]");
    root.write("synced/tasks.json.conflict-1", "earlier");
    fs::create_directories(root / "data");
    fs::create_symlink("../synced/tasks.json", root / "data/tasks.json");
    ::testing::internal::CaptureStderr();
    const auto kept = keepCopyAside(root / "data/tasks.json", "[2]", "conflict", "lost");
    const auto said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(kept.has_value()) << said;
    EXPECT_TRUE(fs::equivalent(*kept, root / "synced/tasks.json.conflict-2")) << *kept;
    EXPECT_NE(said.find("conflict-2"), std::string::npos) << said;
    EXPECT_EQ(fs::status(*kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(snapshot(root.path()), (std::map<std::string, std::string>{{"data/tasks.json", "-> ../synced/tasks.json"},
                                                                         {"synced/tasks.json", "[1]"},
                                                                         {"synced/tasks.json.conflict-1", "earlier"},
                                                                         {"synced/tasks.json.conflict-2", "[2]"}}));
}

}  // namespace
}  // namespace tavlen
