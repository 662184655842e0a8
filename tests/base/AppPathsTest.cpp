/*
 * Checks AppPaths::createFolder on a table of paths: it makes missing parents, succeeds on an
 * existing folder, and fails where a file stands at or above the path, with the result matching
 * whether a folder is there afterwards.
 */
#include "base/AppPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

TEST(AppPathsTest, CreateFolderMakesMissingParentsAndRefusesWhatIsNoFolder) {
    testing::TempDir root;
    fs::create_directories(root.path() / "present");
    std::ofstream(root.path() / "file") << "x";
    const struct {
        fs::path folder;
        bool made;
    } cases[] = {
        {root.path() / "new", true},
        {root.path() / "present", true},  // there already
        {root.path() / "a" / "b" / "c", true},
        {root.path() / "file", false},
        {root.path() / "file" / "below", false},
    };
    for (const auto& [folder, made] : cases) {
        EXPECT_EQ(AppPaths::createFolder(folder, fs::perms::owner_all), made) << folder;
        EXPECT_EQ(fs::is_directory(folder), made) << folder;
    }
    // The folder itself gets the rights asked for.
    struct stat info {};
    ASSERT_EQ(::stat((root.path() / "a" / "b" / "c").c_str(), &info), 0);
    // 0700 is owner_all; only the deepest folder is checked, not the parents made on the way.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace tavlen
