// The vault listing tools of the MCP server on real temporary vaults.
#include "MCPToolResultPrinting.h"
#include "McpHome.h"
#include "base/LocalCalendar.h"
#include "clients/VaultTestSupport.h"
#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"
#include "mcp/tools/MCPExecuteListStructure.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;
using Object = JSONValue::Object;

// Each test gets a fresh temporary root holding an empty vault and a sibling folder outside it,
// with the process time zone set to the zone the calendar uses.
class MCPVaultListing : public ::testing::Test {
protected:
    MCPVaultListing() {
        ::setenv("TZ", "Europe/Berlin", 1);
        fs::create_directories(vault);
        fs::create_directories(outside);
    }

    // These helpers return only the result's text. Tests that need to know whether the result is a
    // failure call the tools directly.
    std::string list(const Object& args) const { return MCPExecuteListStructure(args, vault.string()).text(); }
    std::string byDate(const Object& args) const {
        // The clock is fixed at `now`, so a fallback to today lands on a known day.
        return MCPExecuteGetObsidianFilesByDate(args, vault.string(), now, calendar).text();
    }
    fs::path file(const std::string& relative, const std::string& content = "") const {
        return root.write("vault/" + relative, content);
    }
    // The modification time is set after writing, since the write itself would stamp the current
    // time.
    fs::path file(const std::string& relative, Date modified, const std::string& content = "") const {
        const auto path = file(relative, content);
        EXPECT_TRUE(setModified(path, modified)) << path;
        return path;
    }

    TempDir root;
    fs::path vault = root / "vault";
    fs::path outside = root / "outside";
    const LocalCalendar calendar = *LocalCalendar::named("Europe/Berlin");
    // Half a second before midnight, the last instant of its day.
    const Date now = berlin(2024, 5, 6, 23, 59, 59.5);
};

TEST_F(MCPVaultListing, ListsFoldersAndFilesInNameOrderToTheDepth) {
    file("Daily/2024-05-01.md");
    file("Plan.md");
    // Folder names end with "/", and each level is indented two more spaces.
    const std::string both = "## Vault Structure: /\n\ndir: Daily/\n  file: 2024-05-01.md\nfile: Plan.md";
    // Arguments of the wrong JSON type behave as if absent: a boolean include_files, a fractional
    // max_depth and a numeric path. A max_depth of 1 lists only the top level, and 0 or less lists
    // nothing. A path naming a file shows only the header, and an unknown path is refused.
    const struct {
        Object args;
        std::string result;
    } cases[] = {
        {{}, both},
        {{{"include_files", "true"}}, both},
        {{{"include_files", false}}, both},  // only the text "false" turns files off
        {{{"include_files", "false"}}, "## Vault Structure: /\n\ndir: Daily/"},
        {{{"max_depth", 1}}, "## Vault Structure: /\n\ndir: Daily/\nfile: Plan.md"},
        {{{"max_depth", 0}}, "## Vault Structure: /"},
        {{{"max_depth", -4}}, "## Vault Structure: /"},
        {{{"max_depth", 1.5}}, both},
        {{{"path", "Daily"}}, "## Vault Structure: Daily\n\nfile: 2024-05-01.md"},
        {{{"path", "Plan.md"}}, "## Vault Structure: Plan.md"},
        {{{"path", "Nope"}}, "パス 'Nope' が見つかりません。"},
        {{{"path", 3}}, both},
    };
    for (const auto& [args, result] : cases) EXPECT_EQ(list(args), result) << JSONValue(args).toJson().dump();
    // An empty vault path is refused before anything is listed.
    EXPECT_EQ(MCPExecuteListStructure({}, ""), MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
    // A vault folder that does not exist is reported as a missing path with an empty name.
    EXPECT_EQ(MCPExecuteListStructure({}, (root / "missing").string()), MCPToolResult::failure("パス '' が見つかりません。"));
}

TEST_F(MCPVaultListing, OrderIsByNormalisedNameWithFoldersAndFilesMixed) {
    // Only .md and .canvas files are listed, with extensions matched case-sensitively, so Plan.MD,
    // image.png and the dot-entries drop out. Names compare by code point, so 10 comes before 9
    // and upper case before lower.
    for (const auto* name : {"b.md", "a/x.md", "B.canvas", "10.md", "9.md", "e\xCC\x81.md", "f.md", "image.png",
                             ".scratch.md", ".obsidian/app.json", "Plan.MD", "c/d/e/f.md", "empty/"}) {
        // A trailing slash marks a folder to create empty, and it is still listed.
        if (std::string(name).ends_with("/")) {
            fs::create_directories(vault / name);
        } else {
            file(name);
        }
    }
    // "é" written decomposed sorts as the composed U+00E9, after every ASCII letter.
    EXPECT_EQ(list({{"max_depth", 2}}),
              "## Vault Structure: /\n\n"
              "file: 10.md\nfile: 9.md\nfile: B.canvas\ndir: a/\n  file: x.md\nfile: b.md\ndir: c/\n  dir: d/\n"
              "dir: empty/\nfile: f.md\nfile: e\xCC\x81.md");
    // Depth counts from the given path, so 9 easily reaches the file three levels below c.
    EXPECT_EQ(list({{"path", "c"}, {"max_depth", 9}}), "## Vault Structure: c\n\ndir: d/\n  dir: e/\n    file: f.md");
}

TEST_F(MCPVaultListing, ListingStaysInsideTheVaultAndEndsOnLinkLoops) {
    file("n.md");
    root.write("outside/secret.md", "");
    // The link back to the vault and the link to the outside folder both appear as entries, but
    // neither is followed, even at depth 50.
    fs::create_directory_symlink(vault, vault / "loop");
    fs::create_directory_symlink(outside, vault / "out");
    EXPECT_EQ(list({{"max_depth", 50}}), "## Vault Structure: /\n\ndir: loop/\nfile: n.md\ndir: out/");
    // Paths that leave the vault through .., through a link or as an absolute path are all refused
    // as not found, the same as a missing path.
    for (const auto* path : {"../outside", "out", "loop/../../outside", "/etc"}) {
        EXPECT_EQ(list({{"path", path}}), "パス '" + std::string(path) + "' が見つかりません。") << path;
    }
}

TEST_F(MCPVaultListing, FilesByDateListsTheDayNewestFirst) {
    const Date start = berlin(2024, 5, 1);
    file("Daily/first.md", start, "first second");
    // Half a second before the next day still belongs to this one.
    file("late.md", berlin(2024, 5, 1, 23, 59, 59.5), "late");
    // A canvas's body is the text of its nodes that carry text, joined by blank lines. The file
    // node adds nothing, the group's text counts, and the empty text node still adds its
    // separator.
    file("board.canvas", berlin(2024, 5, 1, 12, 0),
         R"({"nodes":[{"id":"1","type":"text","text":"A"},{"id":"2","type":"file","file":"x.md"},)"
         R"({"type":"group","text":"B"},{"id":"4","type":"text","text":""}],"edges":[]})");
    // A canvas that is not JSON, and one whose nodes are shaped like those in the next file, are
    // both listed with no body.
    file("broken.canvas", berlin(2024, 5, 1, 11, 0), "not json");
    file("nodes.canvas", berlin(2024, 5, 1, 10, 0), R"({"nodes":[{"text":"A"},"B"]})");
    // The byte E9 on its own is not valid UTF-8, so only the header is shown.
    file("latin.md", berlin(2024, 5, 1, 9, 0), "caf\xE9");
    file("next.md", berlin(2024, 5, 2), "next day");
    // One second before the day starts, so it is excluded, just as the file stamped at the next
    // day's start is.
    file("before.md", berlin(2024, 4, 30, 23, 59, 59), "day before");
    // The upper-case extension, the hidden folder and the non-note file are left out, leaving 6 of
    // the 11 files.
    file("Plan.MD", berlin(2024, 5, 1, 8, 0));
    file(".hidden/h.md", berlin(2024, 5, 1, 8, 0));
    file("image.png", berlin(2024, 5, 1, 8, 0));

    const std::string withContent =
        "## 2024-05-01 に更新されたファイル (6件)\n\n"
        "### late.md\n更新: 2024-05-01 23:59\n\nlate\n\n"
        "### board.canvas\n更新: 2024-05-01 12:00\n\nA\n\nB\n\n\n\n"
        "### broken.canvas\n更新: 2024-05-01 11:00\n\n"
        "### nodes.canvas\n更新: 2024-05-01 10:00\n\n"
        "### latin.md\n更新: 2024-05-01 09:00\n\n"
        "### Daily/first.md\n更新: 2024-05-01 00:00\n\nfirst second";
    EXPECT_EQ(byDate({{"date", "2024-05-01"}}), withContent);
    // A full timestamp selects its day. The text "false" does not turn content off here, and only
    // the boolean false below does.
    EXPECT_EQ(byDate({{"date", "2024-05-01T15:00:00+02:00"}, {"include_content", "false"}}), withContent);
    EXPECT_EQ(byDate({{"date", "2024-05-01"}, {"include_content", false}}),
              "## 2024-05-01 に更新されたファイル (6件)\n\n"
              "### late.md\n更新: 2024-05-01 23:59\n\n"
              "### board.canvas\n更新: 2024-05-01 12:00\n\n"
              "### broken.canvas\n更新: 2024-05-01 11:00\n\n"
              "### nodes.canvas\n更新: 2024-05-01 10:00\n\n"
              "### latin.md\n更新: 2024-05-01 09:00\n\n"
              "### Daily/first.md\n更新: 2024-05-01 00:00");
    EXPECT_EQ(byDate({{"date", "2024-05-03"}}), "2024-05-03 に更新されたファイルはありません。");
    EXPECT_EQ(MCPExecuteGetObsidianFilesByDate({}, "", now, calendar),
              MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
    // A missing vault folder is a read failure here, not an empty day.
    EXPECT_EQ(MCPExecuteGetObsidianFilesByDate({}, (root / "missing").string(), now, calendar),
              MCPToolResult::failure("Vaultの読み取りに失敗しました。"));
}

TEST_F(MCPVaultListing, FilesByDateCutsContentAndKeepsWalkOrderForEqualDates) {
    const Date noon = berlin(2024, 5, 1, 12, 0);
    // 2000 characters is the limit and is shown whole. 2001 characters are cut to 2000 with a
    // truncation marker, and canvas text is cut the same way.
    file("a/exact.md", noon, characters(2000));
    file("b/long.md", noon, characters(2001));
    file("c/board.canvas", noon, R"({"nodes":[{"text":")" + characters(2001) + R"("}]})");
    // Files with equal times keep the order of a recursive directory walk, so the expected order
    // is taken from such a walk rather than written out.
    std::vector<std::string> walk;
    for (const auto& entry : fs::recursive_directory_iterator(vault)) {
        if (entry.is_regular_file()) walk.push_back(fs::relative(entry.path(), vault).string());
    }
    const auto text = byDate({{"date", "2024-05-01"}});
    std::size_t at = 0;
    for (const auto& path : walk) {
        const auto found = text.find("### " + path + "\n", at);
        ASSERT_NE(found, std::string::npos) << path << " out of walk order in\n" << text;
        // Each search starts at the previous hit, so the headers must appear in walk order.
        at = found;
    }
    // Each entry up to the next one or the end.
    const auto entry = [&](const std::string& path) {
        const auto start = text.find("### " + path + "\n");
        const auto end = text.find("\n\n### ", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    EXPECT_EQ(entry("a/exact.md"), "### a/exact.md\n更新: 2024-05-01 12:00\n\n" + characters(2000));
    EXPECT_EQ(entry("b/long.md"), "### b/long.md\n更新: 2024-05-01 12:00\n\n" + characters(2000) + "\n...(truncated)");
    EXPECT_EQ(entry("c/board.canvas"),
              "### c/board.canvas\n更新: 2024-05-01 12:00\n\n" + characters(2000) + "\n...(truncated)");
}

TEST_F(MCPVaultListing, FilesByDateTakesTodayForAMissingOrUnreadableDate) {
    // The last instant of the clock's day and the first of the next.
    file("today.md", now, "now");
    file("tomorrow.md", berlin(2024, 5, 7), "later");
    // A missing date, text that is not a date, or a number all fall back to the clock's day. That
    // day includes the file stamped at `now` but not the one stamped at the next midnight.
    for (const Object& args : {Object{}, Object{{"date", "not a date"}}, Object{{"date", 20240501}}}) {
        EXPECT_EQ(byDate(args),
                  "## 2024-05-06 に更新されたファイル (1件)\n\n### today.md\n更新: 2024-05-06 23:59\n\nnow");
    }
}

TEST_F(MCPVaultListing, FilesByDateReadsNothingOutsideTheVault) {
    const Date noon = berlin(2024, 5, 1, 12, 0);
    // The outside file is dated inside the selected day, so only its location could keep it out.
    EXPECT_TRUE(setModified(root.write("outside/secret.md", "secret"), noon));
    fs::create_directory_symlink(outside, vault / "out");
    // A file link pointing out of the vault must be skipped, just like the folder link.
    fs::create_symlink(outside / "secret.md", vault / "leak.md");
    fs::create_directory_symlink(vault, vault / "loop");
    file("inside.md", noon, "inside");
    fs::create_symlink(vault / "inside.md", vault / "alias.md");
    EXPECT_TRUE(setModified(vault / "alias.md", noon));

    const auto text = byDate({{"date", "2024-05-01"}});
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("### inside.md\n"), std::string::npos) << text;
    EXPECT_NE(text.find("### alias.md\n"), std::string::npos) << text;  // a link inside the vault is a file of it
    // Only inside.md and its alias are counted. The count of two shows that the loop does not list
    // inside.md a second time and that nothing outside the vault is counted.
    EXPECT_TRUE(text.starts_with("## 2024-05-01 に更新されたファイル (2件)")) << text;
}

}  // namespace
}  // namespace tavlen::testing
