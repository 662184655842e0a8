/*
 * Tests the task lists that TaskFiles binds to JSON files under a private home. The tests cover
 * that a list shares its value with the storage client, and that a change still waiting to be
 * written is merged with what another writer put in the file under the file's lock. They also
 * cover that an unreadable file starts the list empty and is copied aside before the first write,
 * that a symlinked file stays a link and keeps its target's mode, and that a write blocked at the
 * lock file waits and is listed among the unsaved files. Writes reach the disk only when
 * `flushSharedFiles` or `writeNow` runs.
 */
#include "base/AtomicFile.h"
#include "base/FileUpdateLock.h"
#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "base/SharedFile.h"
#include "base/SharedPreference.h"
#include "base/UnsavedFiles.h"
#include "storage/ObsidianConfigClient.h"
#include "storage/TaskFiles.h"
#include "storage/TaskStorageClient.h"
#include "support/LockFileObstacle.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace tavlen {
namespace {

// Builds a task with only its id and title set; every other field keeps its default.
TavlenTask task(std::uint64_t n, const std::string& title) {
    TavlenTask t;
    t.id = Uuid::fromInt(n);
    t.title = title;
    return t;
}

// The titles in the collection's order, so that expectations can compare order as well as content.
std::vector<std::string> titles(const TaskCollection& tasks) {
    std::vector<std::string> result;
    for (const auto& t : tasks) result.push_back(t.title);
    return result;
}

// Each test gets its own home, and a manual executor is installed as the main thread for the
// length of the test.
class TaskFilesTest : public ::testing::Test {
protected:
    testing::ScopedXdgHome home;
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    void SetUp() override { MainThread::install(main); }
    // Installs a fresh executor, so the next test does not run with this test's executor and its
    // queue.
    void TearDown() override { MainThread::install(std::make_shared<ManualExecutor>()); }
    // The bound list's file, read as text from the private home.
    std::string tasksFile() const { return home.root().read("data/tasks.json"); }
};

// A list bound through TaskFiles and the live storage client see the same collection. The file is
// written compactly.
TEST_F(TaskFilesTest, TheTaskListAndTheStorageClientShareOneValueWrittenCompact) {
    auto list = TaskFiles::tasks();
    const auto client = TaskStorageClient::liveValue();
    client.addTask(task(1, "a/b"), {});
    client.addTask(task(2, "second"), {});
    client.addTask(task(3, "third"), {});
    EXPECT_EQ(titles(list.get()), (std::vector<std::string>{"a/b", "second", "third"}));

    auto changed = task(2, "second, changed");
    client.updateTask(changed, {});
    client.addTask(task(1, "first again"), {});  // present: replaced in place, count kept
    client.updateTask(task(4, "fourth"), {});    // absent: appended
    // Task 1 keeps its first place after being added again, and task 4, updated while absent,
    // comes last.
    EXPECT_EQ(titles(client.getTasks()), (std::vector<std::string>{"first again", "second, changed", "third", "fourth"}));

    flushSharedFiles();
    const auto written = tasksFile();
    // Compact output has no line breaks and no space after a colon, unlike the indented form on
    // the server's side.
    EXPECT_EQ(written.find('\n'), std::string::npos);
    EXPECT_EQ(written.find(": "), std::string::npos);
    EXPECT_EQ(decodeTaskCollection(written), list.get());
}

// The server changes a task and adds one, in its own form, while a change of the list may
// still wait for its write: the file ends with both changes of the task and the new one.
TEST_F(TaskFilesTest, TheListsChangeAndTheServersChangeOfOneTaskAreBothKept) {
    auto list = TaskFiles::tasks();
    // Starts the list with two tasks and flushes them, so the file holds both before the outside
    // change.
    list.withLock([](TaskCollection& tasks) {
        tasks.append(task(1, "first"));
        tasks.append(task(2, "second"));
    });
    flushSharedFiles();
    // This rename stays in the list, unwritten, while the file is changed behind it.
    list.withLock(
        [](TaskCollection& tasks) { tasks.mutate(Uuid::fromInt(1), [](TavlenTask& t) { t.title = "renamed here"; }); });
    {
        // Holds the file's lock, as the server would, while it reads, changes and rewrites the
        // file with an indent of 2.
        const FileUpdateLock updating(TaskFiles::tasksPath());
        auto tasks = nlohmann::json::parse(tasksFile());
        tasks[0]["progress"] = 0.5;
        // The task's own JSON is turned to text and parsed again to get a value of nlohmann's
        // type.
        tasks.push_back(nlohmann::json::parse(task(3, "by the server").toJson().dump()));
        AtomicFile::write(TaskFiles::tasksPath(), tasks.dump(2));
    }
    flushSharedFiles();
    auto expected = task(1, "renamed here");
    // The merged first task carries the title renamed in the list and the progress set in the
    // file.
    expected.progress = 0.5;
    const auto written = decodeTaskCollection(tasksFile());
    EXPECT_EQ(written, TaskCollection::fromElements({expected, task(2, "second"), task(3, "by the server")}).value());
    EXPECT_EQ(list.get(), written);
}

// Each broken content leaves the bound list empty and the file untouched. At the first write, the
// old bytes go to `<name>.unreadable-1` and the file holds only the new list.
TEST_F(TaskFilesTest, AnUnreadableTaskFileStartsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
    const std::string valid = encodeTaskCollection(TaskCollection::fromElements({task(7, "after the NUL")}).value());
    // Four cases: an id that is not a UUID, 100000 nested brackets, a valid empty list followed by
    // a NUL byte and another list, and a valid list followed by a NUL byte.
    const std::vector<std::string> contents = {
        R"([{"id":"not-a-uuid","title":"x"}])",
        // Nested deeper than the stack would survive copying, which a later member causes.
        R"([{"notes":)" + std::string(100'000, '[') + std::string(100'000, ']') + R"(,"title":"t"}])",
        // A valid list, then a NUL byte and more, which the first save would drop.
        std::string("[]\0", 3) + valid,
        valid + std::string(1, '\0'),
    };
    for (std::size_t index = 0; index < contents.size(); ++index) {
        const auto& broken = contents[index];
        // Each case gets its own file, tasks-0.json to tasks-3.json, so its kept-aside copy cannot
        // meet another's.
        const auto name = "data/tasks-" + std::to_string(index) + ".json";
        home.root().write(name, broken);
        auto list = TaskFiles::bind(home.root().path() / name);
        EXPECT_TRUE(list.get().empty()) << index;
        EXPECT_EQ(home.root().read(name), broken);  // binding alone never touches the file
        list.withLock([](TaskCollection& tasks) { tasks.append(task(1, "new")); });
        flushSharedFiles();
        EXPECT_EQ(home.root().read(name + ".unreadable-1"), broken) << index;
        EXPECT_EQ(titles(decodeTaskCollection(home.root().read(name))), std::vector<std::string>{"new"});
    }
}

// Writing through a symlink changes the target, leaves the link in place and keeps the target's
// permissions.
TEST_F(TaskFilesTest, ATaskFileThatIsALinkStaysOneAndKeepsTheModeOfItsTarget) {
    const auto synced = home.root().write(
        "synced/tasks.json", encodeTaskCollection(TaskCollection::fromElements({task(1, "synced")}).value()));
    // A mode the write must keep, unlike the 0600 seen on files the list writes itself.
    std::filesystem::permissions(synced, std::filesystem::perms(0644));
    const auto linked = home.root().path() / "data" / "tasks.json";
    std::filesystem::create_directories(linked.parent_path());
    // The link's target is relative, resolved from the data folder, and must read the same after
    // the write.
    std::filesystem::create_symlink("../synced/tasks.json", linked);

    auto list = TaskFiles::bind(linked);
    list.withLock([](TaskCollection& tasks) { tasks.append(task(2, "added")); });
    flushSharedFiles();
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(titles(decodeTaskCollection(home.root().read("synced/tasks.json"))),
              (std::vector<std::string>{"synced", "added"}));
    EXPECT_EQ(std::filesystem::status(synced).permissions(), std::filesystem::perms(0644));
}

// The broken file is kept aside where it is, beside the file the link leads to, and the
// link stays: the user's synced copy is the one mended.
TEST_F(TaskFilesTest, AnUnreadableTaskFileBehindALinkIsKeptAsideBesideItsTarget) {
    const std::string broken = R"([{"id":"not-a-uuid","title":"x"}])";
    home.root().write("synced/tasks.json", broken);
    const auto linked = home.root().path() / "data" / "tasks.json";
    std::filesystem::create_directories(linked.parent_path());
    std::filesystem::create_symlink("../synced/tasks.json", linked);

    auto list = TaskFiles::bind(linked);
    EXPECT_TRUE(list.get().empty());
    list.withLock([](TaskCollection& tasks) { tasks.append(task(1, "new")); });
    flushSharedFiles();
    ASSERT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(std::filesystem::read_symlink(linked), "../synced/tasks.json");
    EXPECT_EQ(home.root().read("synced/tasks.json.unreadable-1"), broken);
    EXPECT_EQ(titles(decodeTaskCollection(home.root().read("synced/tasks.json"))), std::vector<std::string>{"new"});
    // symlink_status also catches a dangling link, so no copy of any kind may appear beside the
    // link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(linked.string() + ".unreadable-1")));
}

// Without the file's lock a write could replace unseen what the server changes meanwhile.
// A lock file that cannot be opened or locked leaves the change waiting in the list, named
// with the lock file, until the lock can be had; the file is not written before.
TEST_F(TaskFilesTest, AChangeWhoseLockFileCannotBeOpenedWaitsIsSaidAndIsWrittenOnceItCan) {
    using Obstacle = testing::LockFileObstacle;
    const auto file = TaskFiles::tasksPath();
    // The texts of the unsaved-file entries for the task file only, so entries for other paths are
    // ignored.
    const auto unsaved = [&] {
        std::vector<std::string> listed;
        for (const auto& f : UnsavedFiles::shared().get().files) {
            if (f.path == file) listed.push_back(f.text());
        }
        return listed;
    };
    auto list = TaskFiles::tasks();
    list.withLock([](TaskCollection& tasks) { tasks.append(task(1, "written")); });
    // Writes a first task while nothing blocks the lock file, so each case starts from a file on
    // disk.
    flushSharedFiles();
    std::vector<std::string> expected = {"written"};
    // Task ids count up across the obstacle kinds, from 2 onwards, so each added task is distinct.
    std::uint64_t n = 1;
    for (const auto kind : Obstacle::kinds()) {
        SCOPED_TRACE(Obstacle::name(kind));
        const auto onDisk = tasksFile();
        const auto title = "added past " + Obstacle::name(kind);
        expected.push_back(title);
        {
            // The obstacle lasts only for this block. The `writeNow` after the block is expected
            // to succeed.
            const Obstacle obstacle(file, kind);
            list.withLock([&](TaskCollection& tasks) { tasks.append(task(++n, title)); });
            // Asks for the write at once, with a deadline a minute away. A returned message means
            // it was not done.
            const auto said = list.writeNow(std::chrono::steady_clock::now() + std::chrono::seconds(60), {});
            ASSERT_TRUE(said.has_value()) << "written without the file's lock";
            EXPECT_NE(said->find("タスクファイル"), std::string::npos) << *said;
            EXPECT_NE(said->find(obstacle.path().string()), std::string::npos) << *said;
            EXPECT_EQ(unsaved(), std::vector<std::string>{*said});
            EXPECT_EQ(tasksFile(), onDisk);
            EXPECT_EQ(titles(list.get()), expected);
        }
        // With the obstacle gone, the waiting change is written, no message is returned and the
        // unsaved entry is cleared.
        EXPECT_EQ(list.writeNow(std::chrono::steady_clock::now() + std::chrono::seconds(60), {}), std::nullopt);
        EXPECT_EQ(titles(decodeTaskCollection(tasksFile())), expected);
        // The written file has mode 0600.
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
        EXPECT_TRUE(unsaved().empty());
    }
}

// The archive is written to data/archived_tasks.json, and the task list stays empty.
TEST_F(TaskFilesTest, TheArchiveIsAFileOfItsOwnBesideTheList) {
    auto archive = TaskFiles::archivedTasks();
    archive.withLock([](TaskCollection& tasks) { tasks.append(task(9, "old")); });
    flushSharedFiles();
    EXPECT_EQ(titles(decodeTaskCollection(home.root().read("data/archived_tasks.json"))),
              std::vector<std::string>{"old"});
    EXPECT_TRUE(TaskFiles::tasks().get().empty());
}

// The live client reads the preference on each call, so a change made after the client exists is
// seen.
TEST_F(TaskFilesTest, TheVaultPathClientReadsTheSettingInForce) {
    const auto client = ObsidianConfigClient::liveValue();
    EXPECT_EQ(client.getVaultPath(), "");
    sharedPreference<std::string>("obsidian_vault_path", "").set("/home/me/vault");
    EXPECT_EQ(client.getVaultPath(), "/home/me/vault");
}

// A plain test without the fixture: test values neither store tasks nor report a vault path.
TEST(TaskStorageTestValues, TouchNothing) {
    const auto tasks = TaskStorageClient::testValue();
    tasks.addTask(task(1, "x"), {});
    EXPECT_TRUE(tasks.getTasks().empty());
    EXPECT_EQ(ObsidianConfigClient::testValue().getVaultPath(), "");
}

}  // namespace
}  // namespace tavlen
