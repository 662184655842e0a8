/*
 * Tests ReplacedFile's two write paths against a table of filesystem layouts. write follows
 * relative, absolute, chained and dangling links to the file they lead to, and replaces that file.
 * writeInside answers whether a note below a vault was replaced, and yields false for a link that
 * leaves the vault or dangles. Each case arranges a fresh temporary root, snapshots everything
 * under it, writes, then compares a second snapshot with the first after updating only the
 * replaced file and its parent folders. Since the snapshot lists every entry, a left-over
 * temporary file or a rewritten link fails the comparison.
 */
#include "base/ReplacedFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Writes "old" and then sets the mode exactly, so a case can check that the replacement kept it.
void file(const testing::TempDir& root, const std::string& relative, fs::perms mode) {
    fs::permissions(root.write(relative, "old"), mode);
}

// create_symlink makes no parent folders, so they are made first; leadsTo is stored as given, so a
// relative target resolves from the link's own folder, not from the root.
void link(const testing::TempDir& root, const std::string& relative, const fs::path& leadsTo) {
    fs::create_directories((root / relative).parent_path());
    fs::create_symlink(leadsTo, root / relative);
}

// Everything below `root` as it is: links with where they lead, files with their content
// and mode, folders. Temporary files left behind would show up too.
std::map<std::string, std::string> snapshotWithModes(const fs::path& root) {
    // Keyed by the path relative to root, so these keys match the relative names in the cases,
    // such as expected["synced/tasks.json"].
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto relative = entry.path().lexically_relative(root).string();
        // Tested before is_regular_file, which follows links and would read a link to a file as
        // that file; the iterator does not descend into linked folders, so "alias" stays a single
        // link entry.
        if (entry.is_symlink()) {
            entries[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            std::ifstream in(entry.path());
            std::ostringstream content;
            // Masking with 07777 drops the file-type bits, so st_mode 0100644 prints as "644" and
            // the entry reads "old mode 644".
            content << in.rdbuf() << " mode " << std::oct << (info.st_mode & 07777);
            entries[relative] = content.str();
        } else {
            entries[relative] = "folder";
        }
    }
    return entries;
}

// The content names the mode the case expects, e.g. 0640 gives "new mode 640", so the whole
// snapshot entry becomes "new mode 640 mode 640".
std::string newContent(fs::perms mode) {
    std::ostringstream text;
    text << "new mode " << std::oct << static_cast<unsigned>(mode);
    return text.str();
}

constexpr auto rw_r_r = fs::perms(0644);
constexpr auto rw_r = fs::perms(0640);
constexpr auto rw = fs::perms(0600);

TEST(ReplacedFileTest, ReplacesWhatTheNameLeadsToAndKeepsLinksAndModes) {
    struct Case {
        const char* what;
        std::function<void(const testing::TempDir&)> arrange;
        const char* vault;     // below the root; none for a plain write
        const char* written;   // the name written, below the root
        const char* replaced;  // where the content lands; none when the write is refused
        fs::perms mode;        // the replaced file's mode afterwards
    };
    // Builds absolute link targets from the temporary root; the cases that use it capture it by
    // reference.
    const auto absolute = [](const testing::TempDir& root, const char* relative) { return root / relative; };
    const Case cases[] = {
        {"a plain file keeps its mode", [](auto& r) { file(r, "app/tasks.json", rw_r_r); }, nullptr,
         "app/tasks.json", "app/tasks.json", rw_r_r},
        {"a new file gets the new mode, in new folders", [](auto&) {}, nullptr, "app/new/tasks.json",
         "app/new/tasks.json", rw},
        {"a relative link into another folder",
         [](auto& r) {
             file(r, "synced/tasks.json", rw_r);
             link(r, "app/tasks.json", "../synced/tasks.json");
         },
         nullptr, "app/tasks.json", "synced/tasks.json", rw_r},
        {"an absolute link",
         [&](auto& r) {
             file(r, "synced/tasks.json", rw_r_r);
             link(r, "app/tasks.json", absolute(r, "synced/tasks.json"));
         },
         nullptr, "app/tasks.json", "synced/tasks.json", rw_r_r},
        {"a chain of links",
         [](auto& r) {
             file(r, "synced/deeper/tasks.json", rw_r_r);
             link(r, "synced/hop.json", "deeper/tasks.json");
             link(r, "app/tasks.json", "../synced/hop.json");
         },
         nullptr, "app/tasks.json", "synced/deeper/tasks.json", rw_r_r},
        {"a dangling link creates its target",
         [](auto& r) {
             fs::create_directories(r / "synced");
             link(r, "app/tasks.json", "../synced/tasks.json");
         },
         nullptr, "app/tasks.json", "synced/tasks.json", rw},
        {"a dangling link into a missing folder fails", [](auto& r) { link(r, "app/tasks.json", "../gone/tasks.json"); },
         nullptr, "app/tasks.json", nullptr, {}},
        {"links in a circle fail",
         [](auto& r) {
             link(r, "app/tasks.json", "loop.json");
             link(r, "app/loop.json", "tasks.json");
         },
         nullptr, "app/tasks.json", nullptr, {}},

        {"a note keeps its mode", [](auto& r) { file(r, "vault/n.md", rw); }, "vault", "vault/n.md", "vault/n.md", rw},
        {"a new note", [](auto& r) { fs::create_directories(r / "vault"); }, "vault", "vault/n.md", "vault/n.md",
         rw_r_r},
        {"a note linked inside the vault",
         [](auto& r) {
             file(r, "vault/real/n.md", rw_r);
             link(r, "vault/n.md", "real/n.md");
         },
         "vault", "vault/n.md", "vault/real/n.md", rw_r},
        {"a vault reached through a link",
         [](auto& r) {
             file(r, "vault/real/n.md", rw_r_r);
             link(r, "vault/n.md", "real/n.md");
             link(r, "alias", "vault");
         },
         "alias", "alias/n.md", "vault/real/n.md", rw_r_r},
        {"a note linked out of the vault",
         [](auto& r) {
             file(r, "outside.md", rw_r_r);
             link(r, "vault/n.md", "../outside.md");
         },
         "vault", "vault/n.md", nullptr, {}},
        {"a note linked out by an absolute path",
         [&](auto& r) {
             file(r, "outside.md", rw_r_r);
             link(r, "vault/n.md", absolute(r, "outside.md"));
         },
         "vault", "vault/n.md", nullptr, {}},
        {"a note linked to a sibling folder of the same prefix",
         [](auto& r) {
             file(r, "vault-old/n.md", rw_r_r);
             link(r, "vault/n.md", "../vault-old/n.md");
         },
         "vault", "vault/n.md", nullptr, {}},
        {"a dangling note link", [](auto& r) { link(r, "vault/n.md", "missing.md"); }, "vault", "vault/n.md",
         nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir root;
        c.arrange(root);
        auto expected = snapshotWithModes(root.path());
        const auto content = newContent(c.mode);
        if (c.vault) {
            // writeInside takes no mode, so the new note in the table gets 0644 rather than the
            // 0600 passed to write.
            EXPECT_EQ(ReplacedFile::writeInside(root / c.vault, root / c.written, content), c.replaced != nullptr);
        } else if (c.replaced) {
            // rw applies only to a file the write creates; an existing target keeps its own mode,
            // as the table's expected modes show.
            EXPECT_NO_THROW(ReplacedFile::write(root / c.written, content, rw));
        } else {
            // A refused write must throw; the snapshot comparison below then checks that it
            // changed nothing.
            EXPECT_THROW(ReplacedFile::write(root / c.written, content, rw), std::system_error);
        }
        if (c.replaced) {
            expected[c.replaced] = content + " mode " + [&] {
                std::ostringstream mode;
                mode << std::oct << static_cast<unsigned>(c.mode);
                return mode.str();
            }();
            // emplace keeps existing entries, so only folders the write created are added;
            // "app/new/tasks.json" adds "app/new" and "app".
            for (auto folder = fs::path(c.replaced).parent_path(); !folder.empty(); folder = folder.parent_path()) {
                expected.emplace(folder.string(), "folder");
            }
        }
        EXPECT_EQ(snapshotWithModes(root.path()), expected);
    }
}

}  // namespace
}  // namespace tavlen
