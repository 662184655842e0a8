/*
 * Checks VaultPath, which keeps paths built from outside text inside a vault folder. resolve joins
 * a relative path to an absolute vault by text alone and refuses any result that leaves the vault.
 * relativeInside goes the other way, and compares whole segments. resolveNoEscape also follows
 * links on disk, and it is checked against a folder that changes between calls. A result from it
 * must match resolve against the same base.
 */
#include "base/VaultPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavlen {
namespace {

using std::nullopt;
using std::optional;
using std::string;

struct ResolveCase {
    string relative;
    bool allowVaultItself;
    // nullopt means the path is refused.
    optional<string> expected;
};

TEST(VaultPathTest, ResolveConfinesForeignTextToTheVault) {
    // Names made of dots, a leading tilde and backslashes get no special meaning. Any path that
    // steps above the vault is refused, even if it comes back in or names the vault again. Text
    // that cleans up to the vault itself, such as "", "." or "a/..", is refused unless
    // allowVaultItself is set. An embedded NUL is refused, which is why those strings are given
    // explicit lengths.
    const ResolveCase cases[] = {
        {"a/./b.md", false, "/tmp/v/a/b.md"},
        {"a/b/../c.md", false, "/tmp/v/a/c.md"},
        {"a//b", false, "/tmp/v/a/b"},
        {"a/b/", false, "/tmp/v/a/b"},
        {"./notes/my note.md", false, "/tmp/v/notes/my note.md"},
        {"日本語/メモ 1.md", false, "/tmp/v/日本語/メモ 1.md"},
        {"...", false, "/tmp/v/..."},
        {"a/..b/c..", false, "/tmp/v/a/..b/c.."},
        {"~/x", false, "/tmp/v/~/x"},
        {"a\\..\\..\\b", false, "/tmp/v/a\\..\\..\\b"},  // a backslash is a plain character here
        {"../x", false, nullopt},
        {"..", false, nullopt},
        {"/etc/passwd", false, nullopt},
        {"//etc/passwd", false, nullopt},
        {"a/../../b", false, nullopt},
        {"a/b/../../../tmp/v/c", false, nullopt},
        {"../v2/x", false, nullopt},
        {"../v/x", false, nullopt},
        {string("a\0/../../etc", 12), false, nullopt},
        {string("a.md\0", 5), false, nullopt},
        {"", false, nullopt},
        {".", false, nullopt},
        {"a/..", false, nullopt},
        {"", true, "/tmp/v"},
        {"./", true, "/tmp/v"},
        {"a/..", true, "/tmp/v"},
        {"..", true, nullopt},
    };
    // Three spellings of the same vault must give identical results, with no trailing slash or dot
    // segment.
    for (const auto* vault : {"/tmp/v", "/tmp/v/", "/tmp/./v"}) {
        for (const auto& c : cases) {
            const auto resolved = VaultPath::resolve(vault, c.relative, c.allowVaultItself);
            // Turns the result into optional<string> so it can be compared with the expected text
            // and printed.
            const optional<string> got = resolved ? optional<string>(resolved->string()) : nullopt;
            EXPECT_EQ(got, c.expected) << vault << " + \"" << c.relative << "\"";
        }
    }
}

TEST(VaultPathTest, ResolveNeedsAnAbsoluteVault) {
    EXPECT_EQ(VaultPath::resolve("v", "a.md"), nullopt);
    EXPECT_EQ(VaultPath::resolve("", "a.md"), nullopt);
}

TEST(VaultPathTest, RelativeInsideComparesWholeSegments) {
    struct Case {
        const char* vault;
        const char* absolute;
        optional<string> expected;
    };
    // "/v/notes-old" shares a text prefix with "/v/notes" but not a whole segment, so it is
    // outside. A path that leaves and comes back in, "/tmp/v/../v/x.md", cleans up to "x.md". The
    // vault itself yields "".
    const Case cases[] = {
        {"/tmp/v", "/tmp/v/x.md", "x.md"},
        {"/tmp/v", "/tmp/v/a/./b/../c.md", "a/c.md"},
        {"/tmp/v/", "/tmp/v/a/b/", "a/b"},
        {"/tmp/v", "/tmp/v", ""},
        {"/tmp/v", "/tmp/v/", ""},
        {"/tmp/v", "/tmp/v2/x", nullopt},
        {"/v/notes", "/v/notes-old/x.md", nullopt},
        {"/tmp/v", "/tmp", nullopt},
        {"/tmp/v", "/tmp/v/../etc/passwd", nullopt},
        {"/tmp/v", "/tmp/v/../v/x.md", "x.md"},
        {"/tmp/v", "relative/x.md", nullopt},
        {"relative", "/relative/x.md", nullopt},
        {"/", "/etc/passwd", "etc/passwd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaultPath::relativeInside(c.vault, c.absolute), c.expected) << c.vault << " vs " << c.absolute;
}

TEST(VaultPathTest, ResolveNoEscapeRefusesLinksThatLeaveTheVault) {
    testing::TempDir root;
    const auto vault = root / "vault";
    root.write("outside/secret.txt", "secret");
    root.write("vault/notes/a.md", "a");
    // "out" is an absolute link out of the vault. "notes/up" leaves it by a relative target,
    // "alias" stays inside, "dangling.md" points at a missing file outside, and "vault-link"
    // reaches the vault from outside.
    std::filesystem::create_directory_symlink(root / "outside", vault / "out");
    std::filesystem::create_directory_symlink("../../outside", vault / "notes" / "up");
    std::filesystem::create_directory_symlink("notes", vault / "alias");
    std::filesystem::create_symlink(root / "outside" / "planted.md", vault / "dangling.md");
    std::filesystem::create_symlink("a.md", vault / "notes" / "same.md");
    std::filesystem::create_directory_symlink(vault, root / "vault-link");

    struct Case {
        string relative;
        bool allowed;
    };
    // Parts that do not exist yet are allowed, so new files can be created. A link is refused by
    // where it points, even when its target is missing, as with dangling.md.
    const Case cases[] = {
        {"notes/a.md", true},
        {"notes/new/deeper/b.md", true},
        {"alias/a.md", true},
        {"alias/new.md", true},
        {"notes/same.md", true},
        {"notes/a.md/impossible", true},  // fails later as a file operation, not as an escape
        {"out", false},
        {"out/secret.txt", false},
        {"out/new.md", false},
        {"notes/up/secret.txt", false},
        {"alias/up/new.md", false},
        {"dangling.md", false},
        {"../outside/secret.txt", false},
    };
    // Running every case through "vault-link" as well shows that a vault reached through a link is
    // accepted. The result keeps the spelling of the base that was given.
    for (const auto& base : {vault, root / "vault-link"}) {
        for (const auto& c : cases) {
            const auto resolved = VaultPath::resolveNoEscape(base, c.relative);
            EXPECT_EQ(resolved.has_value(), c.allowed) << base << " + " << c.relative;
            if (resolved) {
                EXPECT_EQ(*resolved, *VaultPath::resolve(base, c.relative));
            }
        }
    }
    // An empty path with allowVaultItself set gives the vault itself; a vault that is missing
    // refuses everything.
    EXPECT_EQ(VaultPath::resolveNoEscape(vault, "", true), vault);
    EXPECT_EQ(VaultPath::resolveNoEscape(root / "missing", "a.md"), nullopt);
}

// A server checks every call against the same vault text; between two calls the folder
// that text leads to may be another one. Each case asks for "out/secret.txt" and "in.md"
// before and after a change; "out" in folder "b" is a link out of it, in folder "a" it is
// missing, and "in.md" exists in both.
TEST(VaultPathTest, ResolveNoEscapeChecksTheFolderTheVaultLeadsToAtEachCall) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* vault;  // the vault text, below the case's folder
        void (*change)(const fs::path& root);
        bool outBefore;
        bool outAfter;
    };
    // The outBefore and outAfter fields give, for the first and second call, whether
    // "out/secret.txt" resolves. Where "out" is missing it resolves, because a missing part is no
    // escape; where it is a link out, it is refused.
    const Case cases[] = {
        {"a link to the vault pointed elsewhere", "vault",
         [](const fs::path& root) {
             fs::remove(root / "vault");
             fs::create_directory_symlink("b", root / "vault");
         },
         true, false},
        {"the vault folder moved away and another put in its place", "a",
         [](const fs::path& root) {
             fs::rename(root / "a", root / "a-old");
             fs::rename(root / "b", root / "a");
         },
         true, false},
        {"the folder behind the link moved, its old place taken by another", "vault",
         [](const fs::path& root) {
             // The link now leads to the moved folder, which holds a new link out, while an empty
             // folder takes the old name. Only a check of the link's present target finds the
             // escape.
             fs::rename(root / "a", root / "a-moved");
             fs::create_directory(root / "a");
             fs::remove(root / "vault");
             fs::create_directory_symlink("a-moved", root / "vault");
             fs::create_directory_symlink(root / "outside", root / "a-moved" / "out");
         },
         true, false},
        {"a link out replaced by a folder", "b",
         [](const fs::path& root) {
             fs::remove(root / "b" / "out");
             fs::create_directory(root / "b" / "out");
         },
         false, true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder tree.
        testing::TempDir root;
        root.write("outside/secret.txt", "secret");
        root.write("a/in.md", "a");
        root.write("b/in.md", "b");
        fs::create_directory_symlink(root / "outside", root / "b" / "out");
        fs::create_directory_symlink("a", root / "vault");
        const auto vault = root / c.vault;

        EXPECT_EQ(VaultPath::resolveNoEscape(vault, "out/secret.txt").has_value(), c.outBefore) << c.name;
        EXPECT_EQ(VaultPath::resolveNoEscape(vault, "in.md"), vault / "in.md") << c.name;
        // The change falls between two calls with the same vault text, so an answer kept from the
        // first call would fail the second check.
        c.change(root.path());
        EXPECT_EQ(VaultPath::resolveNoEscape(vault, "out/secret.txt").has_value(), c.outAfter) << c.name;
        EXPECT_EQ(VaultPath::resolveNoEscape(vault, "in.md"), vault / "in.md") << c.name;
    }
}

TEST(VaultPathTest, ResolveNoEscapeFollowsAChangeOfTheVault) {
    testing::TempDir root;
    root.write("a/in.md", "a");
    root.write("b/in.md", "b");
    root.write("outside/secret.txt", "secret");
    std::filesystem::create_directory_symlink(root / "outside", root / "b" / "out");
    std::filesystem::create_directory_symlink(root / "b", root / "a" / "to-b");

    // The second round repeats the same questions, so answers must not change once a vault has
    // been seen.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(VaultPath::resolveNoEscape(root / "a", "in.md"), root / "a" / "in.md");
        // Inside "a", "b" is another folder; its link out leaves "a" as well.
        EXPECT_EQ(VaultPath::resolveNoEscape(root / "a", "to-b/in.md"), nullopt);
        EXPECT_EQ(VaultPath::resolveNoEscape(root / "b", "in.md"), root / "b" / "in.md");
        EXPECT_EQ(VaultPath::resolveNoEscape(root / "b", "out/secret.txt"), nullopt);
        EXPECT_EQ(VaultPath::resolveNoEscape(root / "missing", "in.md"), nullopt);
    }
    // A vault that appears after a call that found none.
    root.write("missing/in.md", "new");
    // The earlier refusal of the missing vault is not remembered once the folder exists.
    EXPECT_EQ(VaultPath::resolveNoEscape(root / "missing", "in.md"), root / "missing" / "in.md");
}

}  // namespace
}  // namespace tavlen
